// One reading pass over an image's decoded samples for a writer: the packed and unpacked row
// buffers, and the data stream, which is open for the object's lifetime (closed again even
// when a file error or a host error ends the writing early).
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/images/PageImage.h"

class ImageRows {
  public:
    explicit ImageRows(PageImage& image);
    ~ImageRows();
    ImageRows(const ImageRows&) = delete;
    ImageRows& operator=(const ImageRows&) = delete;

    // The next row as the stream delivers it (rowByteCount bytes; advances the progress).
    const std::uint8_t* readPacked();
    // The next row, one byte per sample, not scaled.
    const std::uint8_t* readUnpacked();
    std::uint32_t packedLength() const { return packedLength_; }

    void close();

  private:
    PageImage& image_;
    std::uint32_t packedLength_;
    std::vector<std::uint8_t> packed_;
    std::vector<std::uint8_t> unpacked_;
    bool open_ = false;
};
