#include "viewer/host/ProblemLog.h"

#include <algorithm>

namespace viewer {

void ProblemLog::beginCommand() {
    if (depth_++ == 0) {
        problems_.clear();
    }
}

void ProblemLog::endCommand() {
    if (depth_ > 0) {
        --depth_;
    }
}

void ProblemLog::record(const ProblemRecord& problem) {
    if (!recording()) {
        return;
    }
    auto same = std::find_if(problems_.begin(), problems_.end(), [&](const ProblemRecord& p) {
        const bool known = problem.page > 0 &&
                           (problem.subject == ProblemRecord::Subject::Page || problem.image > 0);
        return known && p.subject == problem.subject && p.page == problem.page &&
               p.image == problem.image;
    });
    if (same != problems_.end()) {
        const bool nowSkipped = same->kind == ProblemRecord::Kind::Damaged &&
                                problem.kind == ProblemRecord::Kind::Skipped;
        if (!nowSkipped) {
            return;
        }
        *same = problem;
    } else {
        problems_.push_back(problem);
    }
    if (sink_) {
        sink_(problem);
    }
}

int ProblemLog::count(ProblemRecord::Subject subject, ProblemRecord::Kind kind) const {
    return static_cast<int>(std::count_if(problems_.begin(), problems_.end(), [&](const auto& p) {
        return p.subject == subject && p.kind == kind;
    }));
}

}  // namespace viewer
