// The start the commands that drive the host on a private copy of the preferences share: the
// copy set for the run, then the document opened. Each step tells its own failure on stderr.
#pragma once

#include <string>
#include <vector>

#include "viewer/cli/PreferencesPatch.h"
#include "viewer/cli/PrivatePreferences.h"
#include "viewer/host/HostApp.h"

namespace viewer::cli {

// Sets values in the copy, with the tool window's default placement on this desktop; false
// when the copy is not in place or cannot be rewritten.
bool setRunPreferences(const PrivatePreferences& preferences,
                       const std::vector<PreferenceValue>& values);

// Makes file the host's active document; false when it cannot be opened.
bool openRunDocument(HostApp& app, const std::string& file, const std::string& password);

}  // namespace viewer::cli
