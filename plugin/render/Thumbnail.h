// Small RGB renderings of page images, for the tool window's list and the thumbnails the
// writers embed.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/images/PageImage.h"

// The most one row buffer of a rendering may hold (64 MiB, a row of 16 million CMYK pixels: no
// real image comes near it). Its working storage is otherwise bounded by the thumbnail's size.
constexpr std::uint64_t kMaxThumbnailRowBytes = std::uint64_t{64} << 20;

// width × height × 3 bytes, R G B, rows top to bottom, no padding. Reads the image once, one
// row at a time: box averaging when the thumbnail is not larger than the image, block
// replication when it is. Families that cannot be shown, and images whose rows would need more
// than kMaxThumbnailRowBytes to hold, give a uniform gray. Empty for a width or height below 1.
std::vector<std::uint8_t> renderThumbnail(PageImage& image, int width, int height);

// Whether renderThumbnail (width, height) reads the image's samples; it does not for families
// it cannot show and for images whose rows are too large to hold, which it paints as the
// uniform fill.
bool thumbnailReadsImage(const PageImage& image, int width, int height);
