// A page's content streams, as the walker reads them: concatenated, decoded, and cut off at
// the content limit of DecodeLimits. Streams that hold image data (an image XObject, or data
// coded with an image-only filter) are refused before anything is decoded: lexing megabytes
// of samples, or letting JBIG2 decode a page-sized bitmap, would find no content in them.
#pragma once

#include <cstdint>

#include "viewer/pdf/DocumentRef.h"

namespace viewer::pdf {

struct ContentBudget;

class PageContentStream {
  public:
    // contents: the page's /Contents (a stream, an array of them, or null). Throws PdfError
    // when one of them is image data.
    PageContentStream(const DocumentRef& doc, pdf_obj* contents, std::uint64_t limit);
    ~PageContentStream();
    PageContentStream(const PageContentStream&) = delete;
    PageContentStream& operator=(const PageContentStream&) = delete;

    // Null when the page has no content.
    fz_stream* stream() const { return stream_; }
    // Whether reading stopped at the limit with data still to come.
    bool cutAtLimit() const;
    // How much of the limit the data read so far left; limit itself for no content.
    std::uint64_t bytesLeft(std::uint64_t limit) const;
    // Whether decoding ran short of the memory budget: MuPDF's filters then end the data
    // quietly, as if the stream were complete.
    bool starved() const;

  private:
    fz_stream* stream_ = nullptr;
    const ContentBudget* budget_ = nullptr;  // the stream's own state
};

}  // namespace viewer::pdf
