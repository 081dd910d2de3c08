// The size of an image's thumbnail in the tool window's list.
#pragma once

#include "plugin/images/PageImage.h"

struct ThumbnailSize {
    int width;
    int height;
};

// Images at least twice as wide as tall get 72 pixels of width, all others 36 of height; the
// other side keeps the aspect ratio, at least 1. {0, 0} for an image without pixels.
ThumbnailSize thumbnailSize(const PageImage& image);
