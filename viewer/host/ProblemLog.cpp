#include "viewer/host/ProblemLog.h"

#include <algorithm>
#include <optional>

namespace viewer {

void ProblemLog::beginCommand() {
    if (depth_++ == 0) {
        problems_.clear();
        known_.clear();
        held_.clear();
    }
}

void ProblemLog::endCommand() {
    if (depth_ > 0 && --depth_ == 0) {
        held_.clear();  // no file came of them
    }
}

namespace {

// The page or image a problem is about, packed into one key (the page a positive int, the
// image any int); none when the host could not tell where it is: each such problem is its own.
std::optional<std::uint64_t> placeKey(const ProblemRecord& problem) {
    const bool page = problem.subject == ProblemRecord::Subject::Page;
    if (problem.page <= 0 || (!page && problem.image <= 0)) {
        return std::nullopt;
    }
    return (std::uint64_t{page} << 63) | (static_cast<std::uint64_t>(problem.page) << 32) |
           static_cast<std::uint32_t>(problem.image);
}

int gravity(ProblemRecord::Kind kind) {
    switch (kind) {
        case ProblemRecord::Kind::Noted:
            return 0;
        case ProblemRecord::Kind::Damaged:
            return 1;
        case ProblemRecord::Kind::Skipped:
            return 2;
    }
    return 2;
}

}  // namespace

void ProblemLog::record(const ProblemRecord& problem) {
    if (!recording()) {
        return;
    }
    if (holding_ && problem.subject == ProblemRecord::Subject::Image) {
        if (problem.kind != ProblemRecord::Kind::Skipped) {
            held_.push_back(problem);
            return;
        }
        // Whatever was held for the image told of a file that will not be there. An image whose
        // place is unknown is taken for the one held without a place.
        const std::optional<std::uint64_t> key = placeKey(problem);
        std::erase_if(held_, [&](const ProblemRecord& p) { return placeKey(p) == key; });
    }
    add(problem);
}

void ProblemLog::add(const ProblemRecord& problem) {
    const std::optional<std::uint64_t> key = placeKey(problem);
    auto same = key ? known_.find(*key) : known_.end();
    if (same != known_.end()) {
        ProblemRecord& earlier = problems_[same->second];
        if (gravity(problem.kind) <= gravity(earlier.kind)) {
            return;
        }
        earlier = problem;
    } else {
        problems_.push_back(problem);
        if (key) {
            try {
                known_.emplace(*key, problems_.size() - 1);
            } catch (...) {
                problems_.pop_back();  // kept in both or in neither
                throw;
            }
        }
    }
    if (sink_) {
        sink_(problem);
    }
}

void ProblemLog::filePlaced() {
    std::vector<ProblemRecord> written;
    written.swap(held_);
    // Told together, so only the gravest of an image's problems: nothing told needs undoing.
    for (auto it = written.begin(); it != written.end(); ++it) {
        const std::optional<std::uint64_t> key = placeKey(*it);
        const bool graverLater =
            key && std::any_of(it + 1, written.end(), [&](const auto& p) {
                return placeKey(p) == key && gravity(p.kind) > gravity(it->kind);
            });
        if (!graverLater) {
            add(*it);
        }
    }
}

int ProblemLog::count(ProblemRecord::Subject subject, ProblemRecord::Kind kind) const {
    return static_cast<int>(std::count_if(problems_.begin(), problems_.end(), [&](const auto& p) {
        return p.subject == subject && p.kind == kind;
    }));
}

}  // namespace viewer
