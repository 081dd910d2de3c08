// The process-wide MuPDF context and the one place where MuPDF's setjmp/longjmp error handling
// meets C++ exceptions. Every MuPDF call of this layer goes through `guarded`.
#pragma once

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <string>

#include "viewer/pdf/PdfDocument.h"

namespace viewer::pdf {

// The context every document of the process is opened in (created on first use; one thread).
fz_context* muContext();

namespace detail {
[[noreturn]] void throwMuError(const char* message);
}

// Runs fn under fz_try and rethrows a MuPDF error as PdfError. fn must call MuPDF (C) code only
// and hold no objects with destructors: a longjmp out of it would skip them.
template <typename Fn>
void guarded(Fn&& fn) {
    fz_context* ctx = muContext();
    bool failed = false;
    fz_try(ctx) {
        fn(ctx);
    }
    fz_catch(ctx) {
        failed = true;
    }
    if (failed) {
        detail::throwMuError(fz_caught_message(ctx));
    }
}

// Same, returning fn's value.
template <typename T, typename Fn>
T guardedValue(Fn&& fn) {
    T value{};
    guarded([&](fz_context* ctx) { value = fn(ctx); });
    return value;
}

}  // namespace viewer::pdf
