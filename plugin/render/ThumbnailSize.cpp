/*
 * Fits an image into a 72 by 36 box, working in 64-bit integers and rounding down.
 */
#include "plugin/render/ThumbnailSize.h"

#include <algorithm>
#include <cstdint>

ThumbnailSize thumbnailSize(const PageImage& image) {
    const std::int64_t w = image.width;
    const std::int64_t h = image.height;
    if (w <= 0 || h <= 0) {
        return ThumbnailSize{0, 0};
    }
    // The truncating division is still an exact test for w >= 2 * h; 1000 x 300 gives 3, hence 72
    // x 21.
    if (w / h >= 2) {
        return ThumbnailSize{72, static_cast<int>(std::max<std::int64_t>(1, 72 * h / w))};
    }
    return ThumbnailSize{static_cast<int>(std::max<std::int64_t>(1, 36 * w / h)), 36};
}
