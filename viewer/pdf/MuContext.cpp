#include "viewer/pdf/MuContext.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace viewer::pdf {

namespace {

// MuPDF reports every repaired defect as a warning on stderr; a host shows its own messages.
void ignoreMessage(void*, const char*) noexcept {}

// MuPDF's shared state (store, fonts, colour spaces) is guarded by these once contexts are
// cloned for other threads.
std::mutex muLocks[FZ_LOCK_MAX];

void lockMu(void*, int lock) noexcept {
    muLocks[lock].lock();
}

void unlockMu(void*, int lock) noexcept {
    muLocks[lock].unlock();
}

const fz_locks_context kLocks = {nullptr, lockMu, unlockMu};

thread_local fz_context* adopted = nullptr;

fz_context* processContext() {
    static fz_context* const ctx = [] {
        fz_context* c = fz_new_context(budgetedAllocator(), &kLocks, FZ_STORE_DEFAULT);
        if (c == nullptr) {
            std::fputs("orlenta: cannot initialise the PDF library\n", stderr);
            std::abort();
        }
        fz_set_warning_callback(c, ignoreMessage, nullptr);
        fz_set_error_callback(c, ignoreMessage, nullptr);
        return c;
    }();
    return ctx;
}

}  // namespace

fz_context* muContext() {
    return adopted != nullptr ? adopted : processContext();
}

fz_context* cloneMuContext() {
    fz_context* clone = fz_clone_context(processContext());
    if (clone != nullptr) {
        // A capture running on this thread is not the clone's listener.
        fz_set_warning_callback(clone, ignoreMessage, nullptr);
        fz_set_error_callback(clone, ignoreMessage, nullptr);
    }
    return clone;
}

AdoptedMuContext::AdoptedMuContext(fz_context* clone) : clone_(clone) {
    adopted = clone_;
}

AdoptedMuContext::~AdoptedMuContext() {
    adopted = nullptr;
    fz_drop_context(clone_);
}

namespace detail {

void throwMuError(const char* message, std::uint64_t refusalsBefore) {
    if (memoryRefusalsOnThisThread() != refusalsBefore) {
        throw PdfLimitError(memoryLimitMessage());
    }
    throw PdfError(message != nullptr && *message != '\0' ? message : "unknown PDF error");
}

}  // namespace detail

}  // namespace viewer::pdf
