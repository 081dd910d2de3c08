#include "viewer/pdf/MuMessages.h"

#include <cstdio>
#include <cstring>

namespace viewer::pdf {

namespace {

// What MuPDF says when it turns any decoding error into the end of the data; the error itself
// says more.
constexpr const char* kGenericEnd = "read error; treating as end of file";
constexpr const char* kRepeats = "... repeated";

void keep(char (&into)[256], const char* message) {
    std::snprintf(into, sizeof into, "%s", message != nullptr ? message : "");
}

}  // namespace

MuMessageCapture::MuMessageCapture() : ctx_(muContext()) {
    fz_flush_warnings(ctx_);  // earlier warnings belong to whoever was listening before
    previousError_ = fz_error_callback(ctx_, &previousErrorUser_);
    previousWarning_ = fz_warning_callback(ctx_, &previousWarningUser_);
    fz_set_error_callback(ctx_, keepError, this);
    fz_set_warning_callback(ctx_, keepWarning, this);
}

MuMessageCapture::~MuMessageCapture() {
    fz_flush_warnings(ctx_);
    fz_set_error_callback(ctx_, previousError_, previousErrorUser_);
    fz_set_warning_callback(ctx_, previousWarning_, previousWarningUser_);
}

std::string MuMessageCapture::message() {
    fz_flush_warnings(ctx_);
    return error_[0] != '\0' ? error_ : warning_;
}

void MuMessageCapture::keepError(void* user, const char* message) {
    keep(static_cast<MuMessageCapture*>(user)->error_, message);
}

void MuMessageCapture::keepWarning(void* user, const char* message) {
    // The generic end and MuPDF's count of repeats ("... repeated 2 times...") say nothing of
    // the fault itself.
    if (message == nullptr || std::strcmp(message, kGenericEnd) == 0 ||
        std::strncmp(message, kRepeats, std::strlen(kRepeats)) == 0) {
        return;
    }
    keep(static_cast<MuMessageCapture*>(user)->warning_, message);
}

}  // namespace viewer::pdf
