// The words the command line uses for what a run could not write, or wrote damaged.
#pragma once

#include <cstddef>
#include <string>

#include "viewer/host/ProblemLog.h"

namespace viewer::cli {

// "page 3, image 2 skipped: the image data cannot be decoded (…)",
// "page 4, image 1 written but damaged: its data end early; the rest is zeros",
// "page 5 skipped: …".
std::string describeProblem(const ProblemRecord& problem);

// "2 images skipped, 1 image written but damaged, 1 page skipped": the non-zero counts of the
// log; empty when nothing went wrong.
std::string problemSummary(const ProblemLog& log);

// What a person at the desktop is told when a command has ended with problems: the summary,
// then one line per problem, the first maxLines of them and how many more there were.
std::string problemMessage(const ProblemLog& log, std::size_t maxLines = 12);

}  // namespace viewer::cli
