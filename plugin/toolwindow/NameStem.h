// The names a single save proposes: the document's name, its page and the image's number.
#pragma once

#include <cstdint>
#include <string>

// "Report_Page007_Image" for page 7 (1-based) of a 120-page document at ".../Report.pdf":
// the file name after the last "/", less its last "." and what follows, and the page number
// padded to the digits of the page count.
std::string nameStem(const std::string& diPath, std::int64_t pageNumber, std::int64_t pageCount);

// The stem and the 1-based image number padded to the digits of the page's image count:
// "Report_Page007_Image03" for image 3 of 12. No extension.
std::string proposedFileName(const std::string& stem, std::int64_t imageNumber,
                             std::int64_t imageCount);
