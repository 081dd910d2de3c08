// `orlenta extract a.pdf b.pdf ...`: each document is extracted by its own orlenta process (the
// host serves one document at a time), up to jobs at once, into its own folder. Their output is
// passed on document by document, then a total; the exit status is the worst of theirs.
#pragma once

#include "viewer/cli/ExtractOptions.h"
#include "viewer/cli/Options.h"

namespace viewer::cli {

int runExtractFiles(const ExtractOptions& extract, const Options& global);

// The status that stands for several runs: interrupted, then save failed, unopened, usage
// error, incomplete, written.
int worstStatus(int a, int b);

}  // namespace viewer::cli
