/*
 * Fixes the thumbnail's size from the image's dimensions, then hands over the pixels, either
 * rendered in place or copied from the renderer's finished result.
 */
#include "plugin/writers/EmbeddedThumbnail.h"

#include <algorithm>
#include <cstring>

namespace {

ThumbnailSize sizeOf(const PageImage& image) {
    return thumbnailResourceSize(static_cast<std::uint32_t>(image.width),
                                 static_cast<std::uint32_t>(image.height));
}

}  // namespace

// Three bytes a pixel without row padding: a 160 × 120 thumbnail takes 57600 bytes.
EmbeddedThumbnail::EmbeddedThumbnail(const PageImage& image)
    : pixelBytes_(std::size_t{sizeOf(image).width} * sizeOf(image).height * 3),
      renderer_(image, static_cast<int>(sizeOf(image).width),
                static_cast<int>(sizeOf(image).height), PixelOrder::Bgr) {}

void EmbeddedThumbnail::renderInto(std::uint8_t* pixels) {
    renderer_.renderInto(pixels);
    renderedAt_ = pixels;
}

void EmbeddedThumbnail::putPixels(std::uint8_t* pixels) {
    // Rendered blue, green, red already: the block's own order.
    if (renderedAt_ != nullptr) {
        if (pixels != renderedAt_) {
            std::memcpy(pixels, renderedAt_, pixelBytes_);
        }
        return;
    }
    const std::vector<std::uint8_t> bgr = renderer_.finish();
    // Copying the smaller of the two sizes keeps both buffers within bounds.
    std::memcpy(pixels, bgr.data(), std::min(bgr.size(), pixelBytes_));
}
