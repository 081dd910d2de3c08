/*
 * Sets up a renderer at the size thumbnailResourceSize gives for the image; putPixels later
 * finishes it and passes the result on, with the block's pixel byte count, for storing at the
 * caller's pointer.
 */
#include "plugin/writers/EmbeddedThumbnail.h"

namespace {

ThumbnailSize sizeOf(const PageImage& image) {
    return thumbnailResourceSize(static_cast<std::uint32_t>(image.width),
                                 static_cast<std::uint32_t>(image.height));
}

}  // namespace

EmbeddedThumbnail::EmbeddedThumbnail(const PageImage& image)
    : block_(thumbnailResourcePlaceholder(image)),
      renderer_(image, static_cast<int>(sizeOf(image).width),
                static_cast<int>(sizeOf(image).height)) {}

void EmbeddedThumbnail::putPixels(std::uint8_t* pixels) {
    putThumbnailPixels(renderer_.finish(), pixels, pixelBytes());
}
