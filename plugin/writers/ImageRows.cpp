#include "plugin/writers/ImageRows.h"

#include <algorithm>

ImageRows::ImageRows(PageImage& image)
    : image_(image),
      packedLength_(image.rowByteCount()),
      packed_(std::max<std::size_t>(packedLength_, std::size_t(image.width) * 4), 0),
      unpacked_(std::size_t(image.componentCount()) * (std::size_t(image.width) + 8), 0) {
    image_.openDataStream();
    open_ = true;
}

ImageRows::~ImageRows() {
    try {
        close();
    } catch (...) {
        // Already leaving with an error; the stream's own failure adds nothing to it.
    }
}

const std::uint8_t* ImageRows::readPacked() {
    image_.readRow(packed_.data(), packedLength_);
    return packed_.data();
}

const std::uint8_t* ImageRows::readUnpacked() {
    image_.readRow(packed_.data(), packedLength_);
    image_.unpackRow(packed_.data(), unpacked_.data());
    return unpacked_.data();
}

void ImageRows::close() {
    if (open_) {
        open_ = false;
        image_.closeDataStream();
    }
}
