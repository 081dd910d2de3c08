/*
 * Prepares the folder a run writes to and remembers which parts of its path were missing, so that
 * a run that does not start can take them away again. With overwrite, the plug-in is pointed at a
 * staging folder and moveIntoPlace renames the finished images from there. An emptied staging_ is
 * the signal that there is nothing left for the destructor to remove.
 */
#include "viewer/cli/OutputFolder.h"

#include <stdlib.h>

namespace viewer::cli {

namespace fs = std::filesystem;

OutputFolder::OutputFolder(const std::string& output, const std::string& documentName,
                           bool overwrite)
    : output_(output), documentName_(documentName), pluginFolder_(output) {
    std::error_code ec;
    // Climbs from the output folder to the nearest existing parent. If only "a" exists, "a/b/c"
    // records a/b and then a/b/c; inserting at the front keeps the outermost first.
    for (fs::path p = output_; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        made_.insert(made_.begin(), p);
        if (p == p.parent_path()) {
            break;
        }
    }
    fs::create_directories(output_, ec);
    if (!fs::is_directory(output_)) {
        problem_ = "cannot make the output folder " + output + ": " +
                   (ec ? ec.message() : "a file of that name is in the way");
        made_.clear();
        return;
    }
    // Without overwrite no staging is needed and the plug-in writes straight into the output
    // folder.
    if (!overwrite) {
        return;
    }
    const fs::path final = output_ / documentName_;
    if (fs::exists(final, ec) && !fs::is_directory(final, ec)) {
        problem_ = "cannot write into " + final.string() + ": a file of that name is in the way";
        discard();
        return;
    }
    // mkdtemp replaces the six X characters in place, so it needs this writable string, which
    // afterwards holds the real name.
    std::string pattern = (output_ / ".orlenta-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        problem_ = "cannot make a staging folder in " + output;
        discard();
        return;
    }
    staging_ = pattern;
    pluginFolder_ = staging_;
}

OutputFolder::~OutputFolder() {
    if (!staging_.empty()) {
        std::error_code ec;
        fs::remove_all(staging_, ec);
    }
}

void OutputFolder::discard() {
    std::error_code ec;
    if (!staging_.empty()) {
        fs::remove_all(staging_, ec);
        staging_.clear();
    }
    // Goes from the innermost folder outwards, since a parent is not empty until its child is
    // gone.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
        fs::remove(*it, ec);  // only an empty folder goes
    }
    made_.clear();
}

std::size_t OutputFolder::moveIntoPlace(const std::string& made, std::string& problem) {
    const fs::path from(made);
    const fs::path to = output_ / documentName_;
    std::size_t count = 0;
    std::error_code ec;
    fs::create_directories(to, ec);
    // A folder is visited before its contents, so its target exists by the time files are renamed
    // into it.
    for (auto it = fs::recursive_directory_iterator(from, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path target = to / it->path().lexically_relative(from);
        std::error_code step;
        if (it->is_directory(step)) {
            fs::create_directories(target, step);
        } else if (it->is_regular_file(step) &&
                   (it->path().extension() == ".tif" || it->path().extension() == ".psd")) {
            // Only complete files carry these names; anything else goes with the staging folder.
            fs::rename(it->path(), target, step);
            count += step ? 0 : 1;
        }
        if (step) {
            // The message has to be built before staging_ is cleared, because it names that
            // folder. The count returned covers the files already moved.
            problem = "cannot move " + it->path().string() + " to " + target.string() + ": " +
                      step.message() + "; the files not moved stay in " + staging_;
            staging_.clear();  // kept, so that nothing written is lost
            return count;
        }
    }
    // Reached when the folder cannot be opened or the walk breaks off part way.
    if (ec) {
        problem = "cannot read " + from.string() + ": " + ec.message() +
                  "; the files not moved stay in " + staging_;
        staging_.clear();  // kept, so that nothing written is lost
    }
    return count;
}

}  // namespace viewer::cli
