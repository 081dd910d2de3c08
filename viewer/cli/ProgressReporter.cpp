/*
 * Turns the host's running counters into an image number and a percentage on stderr. update() is
 * meant to be called again and again with the current record, and prints only when the image or
 * the whole percentage has changed. finish() ends a drawn bar's line.
 */
#include "viewer/cli/ProgressReporter.h"

#include <cstdio>
#include <string>

namespace viewer::cli {

void ProgressReporter::update(const ProgressRecord& p, int pageNumber) {
    if (p.beginCount != beginCount_) {  // a new page
        beginCount_ = p.beginCount;
        // The count is not taken to restart with a page: 7 here and 9 later means image 2.
        durationCountAtBegin_ = p.durationCount;
        image_ = 0;
    }
    if (!p.active) {
        return;
    }
    // Each writer sets the duration once, before it reads its image.
    if (p.durationCount - durationCountAtBegin_ != image_) {
        image_ = p.durationCount - durationCountAtBegin_;
        lastPercent_ = -1;
        if (!terminal_) {
            std::fprintf(stderr, "Page %d: image %d\n", pageNumber, image_);
        }
    }
    if (!terminal_ || image_ == 0) {
        return;
    }
    // The 100LL makes the product 64-bit, so large values cannot overflow. A zero duration shows
    // 0%.
    int percent = p.duration > 0 ? static_cast<int>(100LL * p.value / p.duration) : 0;
    percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    if (percent == lastPercent_) {
        return;
    }
    lastPercent_ = percent;
    constexpr int kWidth = 30;
    std::string bar(kWidth * percent / 100, '#');
    bar.resize(kWidth, ' ');
    std::fprintf(stderr, "\rPage %d: image %d [%s] %3d%%", pageNumber, image_, bar.c_str(),
                 percent);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressReporter::finish() {
    if (drawn_) {
        std::fputc('\n', stderr);
        drawn_ = false;
    }
}

}  // namespace viewer::cli
