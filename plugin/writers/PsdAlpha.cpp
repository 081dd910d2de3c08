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
    measurePsdRows(image, m);  // the alpha at the colour's depth
    return m;
}

PsdModel psdColourChannels(const PsdModel& withAlpha) {
    PsdModel m = withAlpha;
    m.channels -= 1;
    return m;
}

namespace {

// 16-bit channel rows: the matte undone on the pixels gathered from the planes, since the
// mask undoes 16-bit values only as pixels.
void unblendSixteenBitPlanes(const AlphaMask& alpha, const PsdModel& colour, std::size_t width,
                             std::uint8_t* out) {
    const std::size_t rowBytes = 2 * width;
    const std::size_t channels = colour.channels;
    const std::uint8_t flip = colour.inverted ? 0xFF : 0;
    std::vector<std::uint8_t> pixels(rowBytes * channels);
    for (std::size_t c = 0; c < channels; ++c) {
        for (std::size_t x = 0; x < width; ++x) {
            pixels[2 * (x * channels + c)] = out[c * rowBytes + 2 * x] ^ flip;
            pixels[2 * (x * channels + c) + 1] = out[c * rowBytes + 2 * x + 1] ^ flip;
        }
    }
    alpha.unblend16(pixels.data(), width, static_cast<int>(channels));
    for (std::size_t c = 0; c < channels; ++c) {
        for (std::size_t x = 0; x < width; ++x) {
            out[c * rowBytes + 2 * x] = pixels[2 * (x * channels + c)] ^ flip;
            out[c * rowBytes + 2 * x + 1] = pixels[2 * (x * channels + c) + 1] ^ flip;
        }
    }
}

}  // namespace

void putAlphaRow(AlphaMask& alpha, const PsdModel& colour, std::uint8_t* out) {
    const bool wide = colour.depth == 16;
    const std::size_t width = wide ? colour.rowBytes / 2 : colour.rowBytes;
    const std::uint8_t* a = alpha.nextRow();
    // The matte is given in the colour space's own components: those of these modes' samples
    // (CMYK stored inverted).
    const bool mattable = colour.rows == PsdRows::Samples &&
                          (colour.model == ImageModel::Gray || colour.model == ImageModel::RGB ||
                           colour.model == ImageModel::CMYK);
    // A matte short of the channels would undo some of a pixel's colour and not the rest.
    const bool matteWhole = mattable && alpha.matte().size() >= colour.channels;
    if (matteWhole && wide) {
        unblendSixteenBitPlanes(alpha, colour, width, out);
    } else if (matteWhole) {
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
    std::uint8_t* alphaRow = &out[colour.channels * colour.rowBytes];
    if (wide) {
        // a * 257: 255 stays fully opaque at 16 bits.
        for (std::size_t x = 0; x < width; ++x) {
            alphaRow[2 * x] = a[x];
            alphaRow[2 * x + 1] = a[x];
        }
    } else {
        std::copy_n(a, width, alphaRow);
    }
}
