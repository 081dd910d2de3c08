// `orlenta extract a.pdf b.pdf ...`: each document is extracted by its own orlenta process (the
// host serves one document at a time), up to jobs at once, into its own folder. Their output is
// passed on document by document, then a total; the exit status is the worst of theirs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "viewer/cli/ExtractOptions.h"
#include "viewer/cli/Options.h"

namespace viewer::cli {

int runExtractFiles(const ExtractOptions& extract, const Options& global);

// Host options for each of sideBySide runs at once: unless they were set by hand (option or
// environment), each gets its share of the decode-ahead workers and pool, so that the runs
// together use what one run would. Empty for a single run.
std::vector<std::string> sharedDecodeArguments(const Options& global, std::size_t sideBySide);

// The status that stands for several runs: interrupted, then save failed, unopened, usage
// error, incomplete, written.
int worstStatus(int a, int b);

}  // namespace viewer::cli
