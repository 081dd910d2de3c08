// `orlenta preferences`: the stored preferences that `orlenta extract` starts from, shown in
// words or changed. Both go through the plug-in's own preferences dialog, reached as a person
// reaches it (the page range dialog's "Options..." button, on a one-page scratch document,
// then Cancel), so the command line and the dialog always agree.
#pragma once

#include <string>
#include <vector>

#include "viewer/cli/Options.h"

namespace viewer::cli {

int runPreferences(const std::vector<std::string>& args, const Options& global);

extern const char kPreferencesUsage[];

}  // namespace viewer::cli
