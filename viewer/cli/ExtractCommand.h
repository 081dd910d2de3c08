// `orlenta extract FILE.pdf`: "Process Current File" run by the scripted user.
#pragma once

#include "viewer/cli/ExtractOptions.h"
#include "viewer/cli/Options.h"

namespace viewer::cli {

int runExtract(const ExtractOptions& extract, const Options& global);

}  // namespace viewer::cli
