// One image of a page, as the catalogue reads it: its element, size, depth, effective
// resolution and colour space, and the row-by-row access to its decoded samples that the
// renderer and the writers share.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/images/ColorSpaceInfo.h"
#include "plugin/images/ImageList.h"
#include "sdk/CoreTypes.h"

class PageImage {
  public:
    PageImage() = default;
    virtual ~PageImage() = default;
    PageImage(const PageImage&) = default;
    PageImage& operator=(const PageImage&) = default;

    // Fills the record from an image element. False for an inline image (width, height and
    // depth are set, the rest is not).
    bool readAttributes(PDEElement image);
    // The same for one draw of an image, placed as the draw says (inside forms, the product
    // of their matrices); an inline image is read as any other when acceptInline is set.
    bool readAttributes(const ImageDraw& draw, bool acceptInline);

    // Sample access. Rows come top to bottom; a reader opens the stream, reads height rows of
    // rowByteCount() bytes and closes it again.
    void openDataStream();
    std::uint32_t rowByteCount() const;
    // Reads the next packed row and advances the host's progress by one step. Components whose
    // decode array inverts them ([1 0]) are inverted here, so every reader sees page values.
    ASSize_t readRow(std::uint8_t* buffer, std::uint32_t length);
    // One byte per sample; may write up to 7 bytes past the last sample, so the buffer holds
    // unpackedRowBytes(). 16-bit samples give their high byte.
    void unpackRow(const std::uint8_t* packed, std::uint8_t* unpacked) const;
    std::uint8_t sampleScale() const;
    void closeDataStream();

    int componentCount() const { return colorSpaceInfo.componentCount(); }
    // Length of a packed row as the image's size and depth define it (the stream's rows may be
    // longer: rowByteCount), and of the buffer unpackRow fills; see RowLength.h.
    std::uint64_t packedRowBytes() const;
    std::uint64_t unpackedRowBytes() const;

    ColorSpaceInfo colorSpaceInfo;
    PDEImage element = nullptr;
    ASStm dataStream = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerComponent = 0;
    std::int32_t yResolution = 0;
    std::int32_t xResolution = 0;
    // Bit c set: component c has the inverting decode array [1 0].
    std::uint32_t invertedComponents = 0;

  private:
    // XORed into every packed row read; built by openDataStream from invertedComponents.
    std::vector<std::uint8_t> rowInvertMask_;
};
