#include "plugin/writers/ImageRows.h"

ImageRows::ImageRows(PageImage& image, Samples samples, ThumbnailRenderer* thumbnail)
    : image_(image),
      thumbnail_(thumbnail != nullptr && thumbnail->readsRows() ? thumbnail : nullptr),
      packedLength_(image.rowByteCount()),
      packed_(packedLength_, 0),
      unpacked_(
          samples == Samples::Unpacked ? static_cast<std::size_t>(image.unpackedRowBytes()) : 0,
          0) {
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
    if (thumbnail_ != nullptr) {
        thumbnail_->addRow(packed_.data(), nullptr);
    }
    return packed_.data();
}

const std::uint8_t* ImageRows::readUnpacked() {
    image_.readRow(packed_.data(), packedLength_);
    image_.unpackRow(packed_.data(), unpacked_.data());
    if (thumbnail_ != nullptr) {
        thumbnail_->addRow(packed_.data(), unpacked_.data());
    }
    return unpacked_.data();
}

void ImageRows::close() {
    if (open_) {
        open_ = false;
        image_.closeDataStream();
    }
}

SaveResult checkRowBuffers(const PageImage& image, ImageRows::Samples samples,
                           std::uint64_t outputRowBytes) {
    // The size the image's numbers give first: the row length taken from the host's data
    // length is asked for only once that is known to be small, since a row past 4 GiB cannot
    // even be named to the host.
    if (image.packedRowBytes() > kMaxRowBufferBytes || outputRowBytes > kMaxRowBufferBytes) {
        return kSaveImageTooLarge;
    }
    if (samples == ImageRows::Samples::Unpacked && image.unpackedRowBytes() > kMaxRowBufferBytes) {
        return kSaveImageTooLarge;
    }
    // The stream's rows may be longer than the samples need (a data length past the image's).
    if (image.rowByteCount() > kMaxRowBufferBytes) {
        return kSaveImageTooLarge;
    }
    return kSaveWritten;
}
