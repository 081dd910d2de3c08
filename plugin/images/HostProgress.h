// The host's document progress indication. Every image row read advances it, but only while
// an operation is active (between begin and end).
#pragma once

#include "sdk/ProgressMonitor.h"

class HostProgress {
  public:
    void begin();
    void end();
    void start(int duration);
    void setValue(int value);
    int value() const;
    void step();
    bool active() const { return active_; }

  private:
    bool active_ = false;
    ASProgressMonitor monitor_ = nullptr;
    void* clientData_ = nullptr;
};

HostProgress& hostProgress();
