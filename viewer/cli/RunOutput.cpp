/*
 * Learns a run's document folder from the platform's directory observer and counts the files
 * completed since construction. The first folder made directly in the output folder is taken;
 * later ones are ignored. Until then the count is zero.
 */
#include "viewer/cli/RunOutput.h"

#include <filesystem>

#include "platform/mfc/PendingFiles.h"
#include "platform/win/WinShell.h"

namespace viewer::cli {

namespace fs = std::filesystem;

namespace {

// "/out/" and "/out" name one folder.
fs::path folderPath(const std::string& text) {
    // "/out/" has no file name after normalising, so its parent "/out" is used; "/" stays as it
    // is.
    fs::path p = fs::path(text).lexically_normal();
    return p.has_filename() || p == p.root_path() ? p : p.parent_path();
}

}  // namespace

RunOutput::RunOutput(std::string outputFolder, std::function<void(const std::string&)> found)
    : outputFolder_(folderPath(outputFolder).string()),
      found_(std::move(found)),
      completedBefore_(CompletedFileCount()) {
    SetDirectoryObserver([this](const std::string& made) {
        const fs::path path = folderPath(made);
        if (documentFolder_ || path.parent_path() != fs::path(outputFolder_)) {
            return;  // a page subfolder, or a folder made elsewhere
        }
        documentFolder_ = path.string();
        if (found_) {
            found_(*documentFolder_);
        }
    });
}

RunOutput::~RunOutput() {
    // The observer holds this object's address, so it must not outlive it.
    SetDirectoryObserver(nullptr);
}

std::size_t RunOutput::completeFiles() const {
    if (!documentFolder_) {
        return 0;
    }
    return static_cast<std::size_t>(CompletedFileCount() - completedBefore_);
}

}  // namespace viewer::cli
