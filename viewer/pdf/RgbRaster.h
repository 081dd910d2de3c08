// A drawn area of a page: what the page view shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace viewer::pdf {

// Rows top to bottom, 3 bytes per pixel (red, green, blue), no padding.
struct RgbRaster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    // Why the content stopped drawing part way; empty when it drew to its end.
    std::string problem;
};

}  // namespace viewer::pdf
