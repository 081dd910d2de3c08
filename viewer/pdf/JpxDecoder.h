// Decodes JPEG 2000 data (a JP2 file or a bare codestream) through openjpeg to 8-bit colour
// samples. The colour is delivered as stored: never multiplied by an alpha channel, which is
// dropped. For an Indexed image the stored indices are delivered, not the file's own palette
// applied to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "viewer/pdf/MemoryBudget.h"

namespace viewer::pdf {

struct JpxPixels {
    int width = 0;
    int height = 0;
    int channels = 0;                   // colour channels per pixel, alpha excluded
    std::vector<std::uint8_t> samples;  // rows top to bottom, channels of a pixel adjacent
    MemoryCharge charge;                // the samples' bytes, held from the memory budget
};

struct JpxRequest {
    bool indexed = false;  // the image dictionary names an Indexed space
    int components = 0;    // colour components the image's colour space has; 0 when unknown
    // Only this much of the image is decoded (the size the image dictionary declares), so
    // that a codestream claiming a larger image costs no more than the declared one.
    int maxWidth = 0;
    int maxHeight = 0;
};

// Throws PdfError with openjpeg's reason when the data cannot be decoded, and PdfLimitError
// when decoding them needs more than the memory budget has left: openjpeg's working memory
// while decoding, and the samples delivered for as long as they are kept.
JpxPixels decodeJpx(const std::uint8_t* data, std::size_t size, const JpxRequest& request);

}  // namespace viewer::pdf
