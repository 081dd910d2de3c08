// Shows the host's progress indication on standard error: a bar redrawn in place on a
// terminal, one line per image otherwise.
#pragma once

#include "viewer/host/HostApp.h"

namespace viewer::cli {

class ProgressReporter {
  public:
    explicit ProgressReporter(bool terminal) : terminal_(terminal) {}
    void update(const ProgressRecord& progress, int pageNumber);
    void finish();

  private:
    bool terminal_;
    int beginCount_ = 0;
    int image_ = 0;
    int durationCountAtBegin_ = 0;
    int lastPercent_ = -1;
    bool drawn_ = false;
};

}  // namespace viewer::cli
