// One reading pass over an image's decoded samples for a writer: the packed and unpacked row
// buffers, and the data stream, which is open for the object's lifetime (closed again even
// when a file error or a host error ends the writing early).
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/images/PageImage.h"
#include "plugin/render/ThumbnailRenderer.h"
#include "plugin/writers/SaveTypes.h"

// The most one row buffer of a writer may hold. No real image comes near it (64 MiB is a row
// of 16 million CMYK pixels); an image whose numbers ask for more is refused, not allocated.
constexpr std::uint64_t kMaxRowBufferBytes = std::uint64_t{64} << 20;

class ImageRows {
  public:
    enum class Samples {
        Packed,    // only readPacked is used
        Unpacked,  // readUnpacked is used too
    };

    // The image must have passed checkRowBuffers for the same samples. Every row read is also
    // handed to the thumbnail, when there is one, so that one pass serves both.
    ImageRows(PageImage& image, Samples samples, ThumbnailRenderer* thumbnail = nullptr);
    ~ImageRows();
    ImageRows(const ImageRows&) = delete;
    ImageRows& operator=(const ImageRows&) = delete;

    // The next row as the stream delivers it (rowByteCount bytes; advances the progress).
    const std::uint8_t* readPacked();
    // The next row, one byte per sample, not scaled. Only with Samples::Unpacked.
    const std::uint8_t* readUnpacked();
    std::uint32_t packedLength() const { return packedLength_; }

    void close();

  private:
    PageImage& image_;
    ThumbnailRenderer* thumbnail_;  // null when nothing else wants the rows
    std::uint32_t packedLength_;
    std::vector<std::uint8_t> packed_;
    std::vector<std::uint8_t> unpacked_;
    bool open_ = false;
};

// kSaveWritten when the row buffers of a pass over the image (its packed rows as the stream
// delivers them, its unpacked rows if used) and the writer's own output row of outputRowBytes
// each fit kMaxRowBufferBytes; kSaveImageTooLarge otherwise. Reads nothing from the stream.
SaveResult checkRowBuffers(const PageImage& image, ImageRows::Samples samples,
                           std::uint64_t outputRowBytes);
