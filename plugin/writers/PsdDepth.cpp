/*
 * Raises a model of sample rows to 16 bits, and splits interleaved 16-bit pixels into one row per
 * channel, laid end to end in one buffer.
 */
#include "plugin/writers/PsdDepth.h"

void keepSixteenBitDepth(const PageImage& image, PsdModel& model) {
    if (image.bitsPerComponent != 16 || model.rows != PsdRows::Samples) {
        return;
    }
    model.depth = 16;
    // The sizes still describe 8-bit rows, half of what sixteenBitChannelRows fills.
    measurePsdRows(image, model);
}

void sixteenBitChannelRows(const std::uint8_t* packed, const PageImage& image,
                           const PsdModel& model, std::vector<std::uint8_t>& out) {
    const auto width = static_cast<std::size_t>(image.width);
    const std::size_t channels = model.channels;
    const std::size_t rowBytes = 2 * width;
    const std::uint8_t flip = model.inverted ? 0xFF : 0;  // 65535 - v flips both bytes
    for (std::size_t c = 0; c < channels; ++c) {
        std::uint8_t* channel = &out[c * rowBytes];
        for (std::size_t x = 0; x < width; ++x) {
            // With 3 channels, sample 2 of pixel 1 starts at byte 2 * (1 * 3 + 2) = 10.
            const std::uint8_t* sample = &packed[2 * (x * channels + c)];
            channel[2 * x] = static_cast<std::uint8_t>(sample[0] ^ flip);
            channel[2 * x + 1] = static_cast<std::uint8_t>(sample[1] ^ flip);
        }
    }
}
