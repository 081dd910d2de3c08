// The limits a careful host puts on what one document may make it decode. The defaults are far
// beyond any real document and exist to stop hostile ones: past a limit the page or image is
// refused with a PdfLimitError that names the limit and the option that raises it.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/pdf/PdfDocument.h"

namespace viewer::pdf {

struct DecodeLimits {
    // Decoded bytes of one page's content streams. The largest real content streams (maps,
    // CAD drawings) stay well under 100 MB.
    std::uint64_t contentBytes = std::uint64_t{256} << 20;
    // Live memory MuPDF may hold at once, for all documents of the process.
    std::uint64_t memoryBytes = std::uint64_t{4} << 30;
    // Width × height of one image: 2^31 is a 46341 pixels square, an A0 sheet scanned at
    // 1100 dpi.
    std::uint64_t imagePixels = std::uint64_t{1} << 31;
};

// A limit of DecodeLimits was reached: the page or image is refused, not damaged.
class PdfLimitError : public PdfError {
  public:
    using PdfError::PdfError;
};

// The limits in force for the process (the defaults until set; the host sets them at start).
void setDecodeLimits(const DecodeLimits& limits);
DecodeLimits decodeLimits();

// The refusals, in the words the user reads.
std::string contentLimitMessage();
std::string memoryLimitMessage();
std::string pixelLimitMessage(int width, int height);

}  // namespace viewer::pdf
