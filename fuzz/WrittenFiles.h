// Reads back a file a writer reported as written and aborts (a fuzzer finding) when it is not
// what the writer promised: TIFF through libtiff, PSD by walking its sections.
#pragma once

#include <cstdint>
#include <string>

namespace fuzz {

struct TiffExpectation {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t samplesPerPixel;
    std::uint16_t bitsPerSample;
    std::uint16_t photometric;
    std::uint64_t rowBytes;  // what the writer wrote per row
    bool thumbnail;          // a Photoshop resource tag with the thumbnail
};

// One directory, uncompressed, the size and layout expected, every row readable, and the
// strip's byte count what libtiff computes from the directory.
void checkTiffFile(const std::string& path, const TiffExpectation& expected);

struct PsdExpectation {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t channels;
    std::uint16_t depth;
    std::uint16_t mode;
    bool thumbnail;  // a thumbnail resource (1033) beside the resolution (1005)
};

// Header as expected, every section length adding up, and exactly channels × height rows of
// raw image data at the end.
void checkPsdFile(const std::string& path, const PsdExpectation& expected);

}  // namespace fuzz
