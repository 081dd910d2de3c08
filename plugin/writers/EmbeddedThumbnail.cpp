#include "plugin/writers/EmbeddedThumbnail.h"

#include <algorithm>
#include <cstring>

namespace {

ThumbnailSize sizeOf(const PageImage& image) {
    return thumbnailResourceSize(static_cast<std::uint32_t>(image.width),
                                 static_cast<std::uint32_t>(image.height));
}

}  // namespace

EmbeddedThumbnail::EmbeddedThumbnail(const PageImage& image)
    : block_(thumbnailResourcePlaceholder(image)),
      renderer_(image, static_cast<int>(sizeOf(image).width),
                static_cast<int>(sizeOf(image).height), PixelOrder::Bgr) {}

void EmbeddedThumbnail::putPixels(std::uint8_t* pixels) {
    // Rendered blue, green, red already: the block's own order.
    const std::vector<std::uint8_t> bgr = renderer_.finish();
    std::memcpy(pixels, bgr.data(), std::min(bgr.size(), pixelBytes()));
}
