// Small RGB renderings of page images, for the tool window's list and the thumbnails the
// writers embed.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/images/PageImage.h"

// width × height × 3 bytes, R G B, rows top to bottom, no padding. Reads the image once, one
// row at a time: box averaging when the thumbnail is not larger than the image, block
// replication when it is. Families that cannot be shown give a uniform gray. Empty for a
// width or height below 1.
std::vector<std::uint8_t> renderThumbnail(PageImage& image, int width, int height);
