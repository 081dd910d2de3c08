// One line of `orlenta list`: what the tool window showed of an image and what the host knows
// of its element, and the two ways of printing them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace viewer::cli {

struct ImageListing {
    int page = 0;   // one-based
    int image = 0;  // one-based, the row's number
    // The info panel's texts, as shown.
    std::string widthText, heightText, xResolutionText, yResolutionText, colorText;
    // The host's element.
    int bitsPerComponent = 0;
    std::vector<std::string> filters;
    int objectNumber = 0;  // 0: inline image data
    std::uint64_t storedLength = 0;
    std::uint64_t decodedLength = 0;
};

// A table with a header, one image a line.
void printListingTable(std::FILE* out, const std::vector<ImageListing>& rows);
// A JSON array, one object a line; the numbers of the panel's texts as numbers (null when a
// text holds none).
void printListingJson(std::FILE* out, const std::vector<ImageListing>& rows);

}  // namespace viewer::cli
