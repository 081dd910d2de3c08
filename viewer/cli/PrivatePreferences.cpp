/*
 * Gives a run its own configuration folder below the temporary directory, with or without a copy
 * of the stored file, and points XDG_CONFIG_HOME at it. The constructor reports failure through
 * problem_, so callers look at that before using the object. Reads and changes then touch only the
 * private file until keepInto copies it over the stored one; the destructor deletes the folder.
 */
#include "viewer/cli/PrivatePreferences.h"

#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "viewer/cli/Interruption.h"
#include "viewer/cli/StoredSettings.h"

namespace viewer::cli {

namespace fs = std::filesystem;

namespace {

constexpr const char kAppFolder[] = "Orlenta";
constexpr const char kSettingsFile[] = "Orlenta.dat";

}  // namespace

// A folder given by the caller comes first, then XDG_CONFIG_HOME if it is an absolute path, then
// .config in the home directory. An empty or relative variable is passed over.
std::string storedConfigFolder(const std::optional<std::string>& configDir) {
    if (configDir) {
        return *configDir;
    }
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config";
}

PrivatePreferences::PrivatePreferences(const std::string& storedFolder, bool copyStored) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/orlenta-preferences-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer with its
    // own closing zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        problem_ = "cannot make a private folder for the preferences in " + pattern;
        return;
    }
    folder_ = name.data();
    InterruptGuard::setScratchFolder(folder_);
    std::error_code ec;
    fs::create_directory(fs::path(folder_) / kAppFolder, ec);
    const fs::path stored = fs::path(storedFolder) / kAppFolder / kSettingsFile;
    // A stored file that does not exist is no error: nothing is copied and the run starts without
    // one. ec carries a failure of the folder step past this one to the check below.
    if (!ec && copyStored && fs::exists(stored, ec)) {
        fs::copy_file(stored, fs::path(folder_) / kAppFolder / kSettingsFile, ec);
    }
    if (ec) {
        problem_ = "cannot read the stored preferences " + stored.string() + ": " + ec.message();
        return;
    }
    // Reached only when the folder is ready. It replaces the variable for the whole process, so it
    // has to happen before the plug-in looks for its file.
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
}

std::optional<std::int32_t> PrivatePreferences::value(std::uint16_t tag) const {
    return readStoredValue((fs::path(folder_) / kAppFolder / kSettingsFile).string(), tag);
}

bool PrivatePreferences::setValue(std::uint16_t tag, std::int32_t value,
                                  std::string& problem) const {
    return setStoredValue((fs::path(folder_) / kAppFolder / kSettingsFile).string(), tag, value,
                          problem);
}

// Copies to a neighbouring file first and renames it, so the stored file is not left half written.
// The private copy stays in place and can still be read afterwards.
bool PrivatePreferences::keepInto(const std::string& storedFolder, std::string& problem) const {
    const fs::path copy = fs::path(folder_) / kAppFolder / kSettingsFile;
    const fs::path stored = fs::path(storedFolder) / kAppFolder / kSettingsFile;
    const fs::path partial = stored.string() + ".partial";
    std::error_code ec;
    fs::create_directories(stored.parent_path(), ec);
    if (!ec) {
        // Overwriting is allowed so that a partial file left by an interrupted run does not block
        // this one.
        fs::copy_file(copy, partial, fs::copy_options::overwrite_existing, ec);
    }
    if (!ec) {
        fs::rename(partial, stored, ec);
    }
    if (ec) {
        fs::remove(partial, ec);
        problem = "cannot write the preferences " + stored.string() + ": " + ec.message();
        return false;
    }
    return true;
}

PrivatePreferences::~PrivatePreferences() {
    // Empty when mkdtemp failed, and then there is nothing to delete. After a later failure in the
    // constructor the folder exists and is removed here.
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        InterruptGuard::setScratchFolder("");
    }
}

}  // namespace viewer::cli
