// Collects what MuPDF reports while decoding. Many decoding faults never reach the caller as
// errors: MuPDF reports them, then ends the data early. Keeping the message lets the host say
// why an image's data stopped.
#pragma once

#include <string>

#include "viewer/pdf/MuContext.h"

namespace viewer::pdf {

// While it lives, MuPDF's error and warning messages are kept (in fixed buffers: the callbacks
// run inside MuPDF's C code); the callbacks in place before are restored at its end.
class MuMessageCapture {
  public:
    MuMessageCapture();
    ~MuMessageCapture();
    MuMessageCapture(const MuMessageCapture&) = delete;
    MuMessageCapture& operator=(const MuMessageCapture&) = delete;

    // The last error reported so far, else the last warning; empty when there was none.
    std::string message();

  private:
    static void keepError(void* user, const char* message);
    static void keepWarning(void* user, const char* message);

    fz_context* ctx_;
    fz_error_cb* previousError_;
    void* previousErrorUser_ = nullptr;
    fz_warning_cb* previousWarning_;
    void* previousWarningUser_ = nullptr;
    char error_[256] = "";
    char warning_[256] = "";
};

}  // namespace viewer::pdf
