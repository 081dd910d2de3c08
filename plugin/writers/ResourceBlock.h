// Photoshop image resources, each built as one complete block ready to be copied into a file:
// the resolution resource (ID 1005) and the thumbnail resource (ID 1033). Every number in a
// block is big-endian, also inside a little-endian TIFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugin/images/PageImage.h"

struct ResourceBlock {
    std::vector<std::uint8_t> bytes;
    // Bytes of 0 that end the block after `bytes`, not held (a placeholder's pixels, for a
    // writer that lays them out in its own buffer).
    std::uint32_t zerosAfter = 0;
    std::uint32_t length() const { return static_cast<std::uint32_t>(bytes.size()) + zerosAfter; }
};

struct ThumbnailSize {
    std::uint32_t width;
    std::uint32_t height;
};

// The embedded thumbnail's size: 112 pixels on the longer side, the other in proportion
// (truncated, at least 1).
ThumbnailSize thumbnailResourceSize(std::uint32_t width, std::uint32_t height);

// Where the pixels start in a thumbnail resource block.
constexpr std::size_t kThumbnailPixelsOffset = 40;

// Resource 1033 for the image with every pixel 0: its length and fields are known from the
// image's size alone, so a writer can lay out its file before reading a row.
ResourceBlock thumbnailResourcePlaceholder(const PageImage& image);
// The same with only its first kThumbnailPixelsOffset bytes held, the pixels as zerosAfter.
ResourceBlock thumbnailResourceHead(const PageImage& image);

// Stores a rendered thumbnail (R G B, as renderThumbnail gives it) into the pixels of a block
// laid out by thumbnailResourcePlaceholder, blue, green, red; pixelBytes from that block.
void putThumbnailPixels(const std::vector<std::uint8_t>& rgb, std::uint8_t* pixels,
                        std::size_t pixelBytes);

// Renders the thumbnail (reading the image once) and wraps it as resource 1033, pixels
// stored blue, green, red.
ResourceBlock buildThumbnailResource(PageImage& image);

// Resource 1005: both resolutions as pixels per inch in 16.16 fixed point, shown in centimetres.
ResourceBlock buildResolutionResource(const PageImage& image);
