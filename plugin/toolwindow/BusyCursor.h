// The host's busy cursor while long work runs, the earlier cursor back on every way out.
#pragma once

#include "sdk/HostCalls.h"

class BusyCursor {
  public:
    BusyCursor() : saved_(AVSysGetCursor()) {
        AVSysSetCursor(AVSysGetStandardCursor(kAVBusyCursor));
    }
    ~BusyCursor() { AVSysSetCursor(saved_); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    AVCursor saved_;
};
