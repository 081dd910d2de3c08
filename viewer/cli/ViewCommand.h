// orlenta view [FILE.pdf]: the host and its plug-ins on the user's display, until the user
// quits. Without a display it says how to see the desktop headless and exits 2.
#pragma once

#include <string>
#include <vector>

#include "viewer/cli/Options.h"

namespace viewer::cli {

extern const char kViewUsage[];

int runView(const std::vector<std::string>& arguments, const Options& options);

}  // namespace viewer::cli
