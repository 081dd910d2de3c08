/*
 * Builds Photoshop resource blocks in memory, each a common 12-byte head followed by big-endian
 * data. A thumbnail's fields depend only on the image's size, so its block can be laid out before
 * any pixel is known. The pixels then either stay a count of zeros for the caller to place, or are
 * held as real zeros and overwritten once the thumbnail is rendered.
 */
#include "plugin/writers/ResourceBlock.h"

#include <algorithm>

#include "plugin/render/Thumbnail.h"
#include "plugin/writers/ByteOrder.h"

namespace {

constexpr std::uint16_t kResolutionResourceId = 1005;
constexpr std::uint16_t kThumbnailResourceId = 1033;
constexpr std::uint32_t kThumbnailSide = 112;

// Signature, ID, empty name padded to two bytes, data size.
void appendResourceHead(std::vector<std::uint8_t>& out, std::uint16_t id, std::uint32_t size) {
    appendBytes(out, "8BIM", 4);
    append16(out, id);
    append16(out, 0);
    // Counts the data alone, without the 12 bytes of this head.
    append32(out, size);
}

}  // namespace

// 1000 x 500 gives 112 x 56; a square image takes the second branch and gives 112 x 112.
ThumbnailSize thumbnailResourceSize(std::uint32_t width, std::uint32_t height) {
    ThumbnailSize size{};
    if (width > height) {
        size.width = kThumbnailSide;
        size.height = static_cast<std::uint32_t>(std::uint64_t{height} * kThumbnailSide / width);
        // 30000 x 100 truncates to 11200 / 30000 = 0, so the short side is raised to 1.
        if (size.height == 0) {
            size.height = 1;
        }
    } else {
        size.height = kThumbnailSide;
        // Height 0 gets here only with width 0; the test avoids dividing by zero, and the width
        // then becomes 1.
        size.width =
            height == 0
                ? 0
                : static_cast<std::uint32_t>(std::uint64_t{width} * kThumbnailSide / height);
        if (size.width == 0) {
            size.width = 1;
        }
    }
    return size;
}

ResourceBlock thumbnailResourceHead(const PageImage& image) {
    const ThumbnailSize size = thumbnailResourceSize(static_cast<std::uint32_t>(image.width),
                                                     static_cast<std::uint32_t>(image.height));
    // One side is always 112, so this is even and the block needs no padding byte; at most 112 *
    // 112 * 3 = 37632.
    const std::uint32_t pixelBytes = size.width * size.height * 3;

    ResourceBlock block;
    block.bytes.reserve(kThumbnailPixelsOffset);
    // The 28 bytes are the six 4-byte and two 2-byte fields below; with the head they make
    // kThumbnailPixelsOffset, 40.
    appendResourceHead(block.bytes, kThumbnailResourceId, 28 + pixelBytes);
    append32(block.bytes, 0);  // raw
    append32(block.bytes, size.width);
    append32(block.bytes, size.height);
    append32(block.bytes, size.width * 3);  // row bytes, unpadded
    append32(block.bytes, pixelBytes);
    append32(block.bytes, pixelBytes);  // size after compression
    append16(block.bytes, 24);          // bits per pixel
    append16(block.bytes, 1);           // planes
    block.zerosAfter = pixelBytes;
    return block;
}

ResourceBlock thumbnailResourcePlaceholder(const PageImage& image) {
    ResourceBlock block = thumbnailResourceHead(image);
    block.bytes.resize(block.bytes.size() + block.zerosAfter, 0);
    // The zeros are now in bytes, so counting them here too would make length() too large.
    block.zerosAfter = 0;
    return block;
}

void putThumbnailPixels(const std::vector<std::uint8_t>& rgb, std::uint8_t* pixels,
                        std::size_t pixelBytes) {
    const std::size_t available = std::min<std::size_t>(rgb.size(), pixelBytes);
    // Stops before an incomplete triple; if rgb is short, the remaining pixels keep their values.
    for (std::size_t i = 0; i + 2 < available; i += 3) {
        pixels[i] = rgb[i + 2];
        pixels[i + 1] = rgb[i + 1];
        pixels[i + 2] = rgb[i];
    }
}

ResourceBlock buildThumbnailResource(PageImage& image) {
    ResourceBlock block = thumbnailResourcePlaceholder(image);
    const ThumbnailSize size = thumbnailResourceSize(static_cast<std::uint32_t>(image.width),
                                                     static_cast<std::uint32_t>(image.height));
    const std::vector<std::uint8_t> rgb =
        renderThumbnail(image, static_cast<int>(size.width), static_cast<int>(size.height));
    putThumbnailPixels(rgb, block.bytes.data() + kThumbnailPixelsOffset,
                       block.bytes.size() - kThumbnailPixelsOffset);
    return block;
}

ResourceBlock buildResolutionResource(const PageImage& image) {
    ResourceBlock block;
    block.bytes.reserve(28);
    // 16 is two passes of four 2-byte fields, horizontal first.
    appendResourceHead(block.bytes, kResolutionResourceId, 16);
    for (std::int32_t resolution : {image.xResolution, image.yResolution}) {
        append16(block.bytes, static_cast<std::uint16_t>(resolution));  // integer part
        append16(block.bytes, 0);                                       // fraction
        append16(block.bytes, 1);                                       // pixels per inch
        append16(block.bytes, 2);                                       // shown in centimetres
    }
    return block;
}
