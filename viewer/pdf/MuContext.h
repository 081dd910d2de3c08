// The process-wide MuPDF context and the one place where MuPDF's setjmp/longjmp error handling
// meets C++ exceptions. Every MuPDF call of this layer goes through `guarded`.
//
// The rules at that boundary: code inside fz_try is C only (no object with a destructor, no
// C++ exception, no return out of it), and no C++ exception is thrown from a callback that
// MuPDF calls (allocator, stream and message hooks).
#pragma once

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdint>
#include <string>

#include "viewer/pdf/DecodeLimits.h"
#include "viewer/pdf/MemoryBudget.h"

namespace viewer::pdf {

// The context of the calling thread: the process's own (created on first use, with the locks
// that let it be cloned), or on a decode-ahead worker the clone that thread was given. Every
// context allocates through the memory budget of DecodeLimits.
fz_context* muContext();

// Makes a clone of the process context, for another thread to adopt; null when MuPDF cannot.
// Call on the thread that owns the process context.
fz_context* cloneMuContext();

// While it lives, muContext() on this thread is the given clone, which it drops at its end.
class AdoptedMuContext {
  public:
    explicit AdoptedMuContext(fz_context* clone);
    ~AdoptedMuContext();
    AdoptedMuContext(const AdoptedMuContext&) = delete;
    AdoptedMuContext& operator=(const AdoptedMuContext&) = delete;

  private:
    fz_context* clone_;
};

// The hooks the context allocates with, counting against the memory budget (MemoryBudget.cpp).
const fz_alloc_context* budgetedAllocator();

namespace detail {
// A PdfLimitError when the memory budget refused an allocation on this thread since
// refusalsBefore was taken, else a PdfError with MuPDF's message.
[[noreturn]] void throwMuError(const char* message, std::uint64_t refusalsBefore);
}  // namespace detail

// Runs fn under fz_try and rethrows a MuPDF error as PdfError. fn must call MuPDF (C) code only
// and hold no objects with destructors: a longjmp out of it would skip them.
template <typename Fn>
void guarded(Fn&& fn) {
    fz_context* ctx = muContext();
    const std::uint64_t refusals = memoryRefusalsOnThisThread();
    bool failed = false;
    fz_try(ctx) {
        fn(ctx);
    }
    fz_catch(ctx) {
        failed = true;
    }
    if (failed) {
        detail::throwMuError(fz_caught_message(ctx), refusals);
    }
}

// Same, returning fn's value.
template <typename T, typename Fn>
T guardedValue(Fn&& fn) {
    T value{};
    guarded([&](fz_context* ctx) { value = fn(ctx); });
    return value;
}

// Runs fn (C++ code that calls guarded MuPDF code) and reports its failure as the memory
// limit when the budget refused an allocation meanwhile. MuPDF's streams turn a failed
// allocation while decoding into a quiet end of data, so the error that follows may not say
// "memory" at all.
template <typename Fn>
auto withinMemoryBudget(Fn&& fn) {
    const std::uint64_t refusals = memoryRefusalsOnThisThread();
    try {
        return fn();
    } catch (const PdfLimitError&) {
        throw;
    } catch (const PdfError&) {
        if (memoryRefusalsOnThisThread() != refusals) {
            throw PdfLimitError(memoryLimitMessage());
        }
        throw;
    }
}

}  // namespace viewer::pdf
