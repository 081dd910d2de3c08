/*
 * Prepares a run in two steps that turn failures into a line on stderr and a false result, leaving
 * the exit status to the caller.
 */
#include "viewer/cli/RunSetup.h"

#include <cstdio>
#include <exception>

#include "platform/win/Desktop.h"

namespace viewer::cli {

bool setRunPreferences(const PrivatePreferences& preferences,
                       const std::vector<PreferenceValue>& values) {
    std::string problem;
    // The file is patched only when the copy is in place; the message below comes from whichever
    // step failed.
    if (!preferences.problem().empty() ||
        !patchPreferencesFile(preferences.settingsFile(), values, problem, desktop::Size().cx)) {
        std::fprintf(
            stderr, "orlenta: %s\n",
            preferences.problem().empty() ? problem.c_str() : preferences.problem().c_str());
        return false;
    }
    return true;
}

bool openRunDocument(HostApp& app, const std::string& file, const std::string& password) {
    try {
        // A failed opening arrives as an exception and ends here as false.
        app.openDocument(file, password);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orlenta: cannot open %s: %s\n", file.c_str(), e.what());
        return false;
    }
    return true;
}

}  // namespace viewer::cli
