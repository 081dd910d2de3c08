// JPEG 2000 fixtures for tests: lossless codestreams made with openjpeg, and JP2 files around
// them with the header boxes written byte for byte, so that a palette or an alpha channel is
// exactly what the test says.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct JpxImage {
    int width = 1;
    int height = 1;
    int components = 1;
    int precision = 8;                  // bits per stored value, 1..8
    std::vector<std::uint8_t> samples;  // pixel-interleaved stored values, rows top to bottom
};

// A bare codestream (it starts with the SOC marker), reversibly coded.
std::string j2kCodestream(const JpxImage& image);

struct Jp2Header {
    int enumeratedSpace = 16;  // colr box: 16 sRGB, 17 greyscale, 18 sYCC, 12 CMYK
    // pclr and cmap boxes mapping the one stored component through these entries.
    std::vector<std::array<std::uint8_t, 3>> palette;
    bool lastIsAlpha = false;  // a cdef box marking the last component as opacity
};

// A JP2 file: signature, file type, header (ihdr, colr and what `header` asks for) and the
// codestream made from image.
std::string jp2File(const JpxImage& image, const Jp2Header& header);

}  // namespace testsupport
