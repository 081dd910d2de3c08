#include "viewer/pdf/ContentStream.h"

#include <optional>
#include <string>

#include "viewer/pdf/PdfObjects.h"

namespace viewer::pdf {

// The state of the limiting stream; allocated by MuPDF and freed with the stream.
struct ContentBudget {
    fz_stream* chain;
    std::uint64_t left;  // decoded bytes still allowed
    int cut;             // set when data were left unread at the limit
    int starved;         // set when the memory budget refused the decoders an allocation
};

namespace {

namespace obj = objects;

// MuPDF's stream callbacks: C only. next may throw MuPDF errors (a longjmp), as every
// stream's does.
int nextWithinBudget(fz_context* ctx, fz_stream* stm, size_t max) {
    auto* budget = static_cast<ContentBudget*>(stm->state);
    const std::uint64_t refusals = memoryRefusalsOnThisThread();
    size_t n = fz_available(ctx, budget->chain, max);
    if (memoryRefusalsOnThisThread() != refusals) {
        budget->starved = 1;
    }
    if (n == 0) {
        return EOF;
    }
    if (budget->left == 0) {
        budget->cut = 1;
        return EOF;
    }
    if (n > budget->left) {
        n = static_cast<size_t>(budget->left);
    }
    stm->rp = budget->chain->rp;
    stm->wp = stm->rp + n;
    budget->chain->rp += n;
    budget->left -= n;
    stm->pos += static_cast<int64_t>(n);
    return *stm->rp++;
}

void dropBudget(fz_context* ctx, void* state) {
    auto* budget = static_cast<ContentBudget*>(state);
    fz_drop_stream(ctx, budget->chain);
    fz_free(ctx, budget);
}

// Takes a reference to chain. C only, run under guarded.
fz_stream* openWithinBudget(fz_context* ctx, fz_stream* chain, std::uint64_t limit) {
    auto* budget = static_cast<ContentBudget*>(fz_calloc(ctx, 1, sizeof(ContentBudget)));
    budget->chain = fz_keep_stream(ctx, chain);
    budget->left = limit;
    fz_stream* stm = nullptr;
    fz_try(ctx) {
        stm = fz_new_stream(ctx, budget, nextWithinBudget, dropBudget);
    }
    fz_catch(ctx) {
        fz_drop_stream(ctx, budget->chain);
        fz_free(ctx, budget);
        fz_rethrow(ctx);
    }
    return stm;
}

// Filters that only image data may use: none of them can code page content.
bool isImageFilter(const std::string& name) {
    // clang-format off
    static const char* const kImageFilters[] = {
        "DCTDecode", "DCT",
        "JPXDecode",
        "JBIG2Decode",
        "CCITTFaxDecode", "CCF",
    };
    // clang-format on
    for (const char* f : kImageFilters) {
        if (name == f) {
            return true;
        }
    }
    return false;
}

// Why a content stream is image data, or nothing when it may be content.
std::optional<std::string> imageDataReason(pdf_obj* stream) {
    if (obj::name(obj::get(stream, "Subtype")) == "Image") {
        return "an image XObject";
    }
    pdf_obj* filter = obj::get(stream, "Filter");
    int count = obj::isArray(filter) ? obj::arrayLength(filter) : 1;
    for (int i = 0; i < count; ++i) {
        auto name = obj::name(obj::isArray(filter) ? obj::arrayItem(filter, i) : filter);
        if (name && isImageFilter(*name)) {
            return "coded with " + *name;
        }
    }
    return std::nullopt;
}

void refuseImageData(pdf_obj* stream) {
    if (auto reason = imageDataReason(stream)) {
        int num = obj::objectNumber(stream);
        std::string which = num > 0 ? " " + std::to_string(num) + " 0 R" : "";
        throw PdfError("the page's content stream" + which + " is image data (" + *reason +
                       "), not page content");
    }
}

}  // namespace

PageContentStream::PageContentStream(const DocumentRef& doc, pdf_obj* contents,
                                     std::uint64_t limit) {
    if (contents == nullptr) {
        return;
    }
    if (obj::isArray(contents)) {
        int n = obj::arrayLength(contents);
        for (int i = 0; i < n; ++i) {
            refuseImageData(obj::arrayItem(contents, i));
        }
    } else {
        refuseImageData(contents);
    }
    guarded([&](fz_context* ctx) {
        fz_stream* whole = pdf_open_contents_stream(ctx, doc.get(), contents);
        if (whole == nullptr) {
            return;
        }
        fz_try(ctx) {
            stream_ = openWithinBudget(ctx, whole, limit);
        }
        fz_always(ctx) {
            fz_drop_stream(ctx, whole);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
    });
    if (stream_ != nullptr) {
        budget_ = static_cast<const ContentBudget*>(stream_->state);
    }
}

PageContentStream::~PageContentStream() {
    fz_drop_stream(muContext(), stream_);
}

bool PageContentStream::cutAtLimit() const {
    return budget_ != nullptr && budget_->cut != 0;
}

std::uint64_t PageContentStream::bytesLeft(std::uint64_t limit) const {
    return budget_ != nullptr ? budget_->left : limit;
}

bool PageContentStream::starved() const {
    return budget_ != nullptr && budget_->starved != 0;
}

}  // namespace viewer::pdf
