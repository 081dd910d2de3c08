#include "plugin/writers/PsdAlpha.h"

#include <algorithm>
#include <vector>

#include "plugin/writers/ImageRows.h"

bool psdTakesAlpha(const PageImage& image, const PsdModel& stored) {
    // The writer's limits: a version 1 document holds at most 30000 pixels a side, and no row
    // it reads may pass the row buffers' bound.
    constexpr std::int32_t kMaxSide = 30000;
    return stored.mode != kPsdMultichannel && image.width <= kMaxSide && image.height <= kMaxSide &&
           checkRowBuffers(image, ImageRows::Samples::Packed, 0) == kSaveWritten;
}

PsdModel psdModelWithAlpha(const PageImage& image, const PsdModel& stored) {
    PsdModel m = stored;
    const auto width = static_cast<std::uint64_t>(image.width);
    if (m.mode == kPsdBitmap) {
        m.mode = kPsdGrayscale;
        m.depth = 8;
        m.rows = PsdRows::Samples;  // a 1-bit sample scales to 0 or 255
    } else if (m.mode == kPsdIndexed) {
        m.mode = kPsdRGB;
        m.rows = PsdRows::TableEntries;
        m.channels = 3;
    }
    m.channels += 1;
    m.rowBytes = width;
    m.dataLength = saturatingProduct(saturatingProduct(m.rowBytes, m.channels),
                                     static_cast<std::uint64_t>(image.height));
    return m;
}

PsdModel psdColourChannels(const PsdModel& withAlpha) {
    PsdModel m = withAlpha;
    m.channels -= 1;
    return m;
}

void putAlphaRow(AlphaMask& alpha, const PsdModel& colour, std::uint8_t* out) {
    const auto width = static_cast<std::size_t>(colour.rowBytes);
    const std::uint8_t* a = alpha.nextRow();
    // The matte is given in the colour space's own components: those of these modes' samples
    // (CMYK stored inverted).
    const bool mattable = colour.rows == PsdRows::Samples &&
                          (colour.model == ImageModel::Gray || colour.model == ImageModel::RGB ||
                           colour.model == ImageModel::CMYK);
    // A matte short of the channels would undo some of a pixel's colour and not the rest.
    if (mattable && alpha.matte().size() >= colour.channels) {
        const std::uint8_t flip = colour.inverted ? 255 : 0;
        std::vector<std::uint8_t> plane(width);
        for (std::uint32_t c = 0; c < colour.channels && c < alpha.matte().size(); ++c) {
            std::uint8_t* row = &out[c * width];
            for (std::size_t x = 0; x < width; ++x) {
                plane[x] = row[x] ^ flip;
            }
            alpha.unblendChannel(plane.data(), width, c);
            for (std::size_t x = 0; x < width; ++x) {
                row[x] = plane[x] ^ flip;
            }
        }
    }
    std::copy_n(a, width, &out[colour.channels * width]);
}
