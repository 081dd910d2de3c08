// `orlenta extract FILE.pdf`: "Process Current File" run by the scripted user.
#pragma once

#include "viewer/cli/ExtractOptions.h"
#include "viewer/cli/Options.h"

namespace viewer::cli {

// Exit statuses of the command line.
inline constexpr int kExitWritten = 0;     // every image of the range was written
inline constexpr int kExitSaveFailed = 1;  // a file could not be saved; the run stopped there
inline constexpr int kExitUsage = 2;       // the command line or the page range was wrong
inline constexpr int kExitUnopened = 3;    // the document could not be opened
inline constexpr int kExitIncomplete = 4;  // the run finished, but images were skipped or damaged

int runExtract(const ExtractOptions& extract, const Options& global);

}  // namespace viewer::cli
