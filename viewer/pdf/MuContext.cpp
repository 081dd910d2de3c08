#include "viewer/pdf/MuContext.h"

#include <cstdio>
#include <cstdlib>

namespace viewer::pdf {

namespace {

// MuPDF reports every repaired defect as a warning on stderr; a host shows its own messages.
void ignoreMessage(void*, const char*) noexcept {}

}  // namespace

fz_context* muContext() {
    static fz_context* const ctx = [] {
        fz_context* c = fz_new_context(budgetedAllocator(), nullptr, FZ_STORE_DEFAULT);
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

namespace detail {

void throwMuError(const char* message, std::uint64_t refusalsBefore) {
    if (memoryRefusalsOnThisThread() != refusalsBefore) {
        throw PdfLimitError(memoryLimitMessage());
    }
    throw PdfError(message != nullptr && *message != '\0' ? message : "unknown PDF error");
}

}  // namespace detail

}  // namespace viewer::pdf
