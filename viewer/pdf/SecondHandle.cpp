#include "viewer/pdf/SecondHandle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

#include "viewer/pdf/DecodeLimits.h"
#include "viewer/pdf/MemoryBudget.h"
#include "viewer/pdf/PdfDocument.h"

namespace viewer::pdf {

bool tableRebuilt(const pdf_document* doc) {
    return doc->repair_attempted != 0;
}

DocumentRef openSecondHandle(int fd, DescriptorOwnership ownership, const std::string& password) {
    pdf_document* raw = nullptr;
    guarded([&](fz_context* ctx) { raw = openPdfOnDescriptor(ctx, fd, ownership); });
    DocumentRef doc = adoptDocument(raw);
    const bool locked = guardedValue<int>([&](fz_context* ctx) {
        return pdf_needs_password(ctx, doc.get()) &&
               !pdf_authenticate_password(ctx, doc.get(), password.c_str());
    });
    if (locked) {
        throw PdfError("the password no longer opens the document");
    }
    return doc;
}

UnrepairedHandle::UnrepairedHandle(int fd, std::string password)
    : fd_(fd), password_(std::move(password)) {}

DocumentRef UnrepairedHandle::get() {
    if (doc_ != nullptr && tableRebuilt(doc_.get())) {
        doc_.reset();  // streams opened on it hold it for as long as they need it
        // A file whose images rebuild every handle that reads them (a misplaced object they
        // all name) would cost a whole rebuilding scan of it per image.
        unavailable_ = ++rebuiltByReads_ >= kMostRebuiltByReads;
    }
    if (doc_ != nullptr || fd_ < 0 || unavailable_) {
        return doc_;
    }
    // A descriptor of its own, which the handle closes: the first one's may close first.
    const int own = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        return nullptr;
    }
    const std::uint64_t refusalsBefore = memoryRefusalsOnThisThread();
    try {
        DocumentRef opened = openSecondHandle(own, DescriptorOwnership::Owned, password_);
        if (!tableRebuilt(opened.get())) {
            doc_ = std::move(opened);
        } else if (memoryRefusalsOnThisThread() != refusalsBefore) {
            // MuPDF rebuilds a table it could not load for want of memory: that handle is not
            // the file's own, and one opened with more room may be.
            throw PdfLimitError(memoryLimitMessage());
        }
    } catch (const PdfLimitError&) {
        throw;  // the element is refused as any other read past the budget
    } catch (const PdfError&) {
        // The first handle reads the element as it can.
    }
    // What failed once fails again: it is not tried for every image.
    unavailable_ = doc_ == nullptr;
    return doc_;
}

DocumentRef handleFor(const DocumentRef& doc, UnrepairedHandle* unrepaired, bool fromRebuiltTable) {
    if (unrepaired == nullptr || fromRebuiltTable || !tableRebuilt(doc.get())) {
        return doc;
    }
    DocumentRef own = unrepaired->get();
    return own != nullptr ? own : doc;
}

}  // namespace viewer::pdf
