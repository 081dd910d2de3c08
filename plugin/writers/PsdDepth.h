// 16-bit images in a Photoshop document keep their 16 bits: depth 16, each channel sample two
// bytes, big-endian, as the PDF stores them. Dropping the low byte would lose data.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/images/PageImage.h"
#include "plugin/writers/PsdModel.h"

// Raises a model to depth 16 when the image's samples are 16-bit and go to the channels as
// samples (gray, RGB, CMYK, Lab, Separation and ink channels); palette and bitmap modes stay.
void keepSixteenBitDepth(const PageImage& image, PsdModel& model);

// Channel c of the packed 16-bit row goes to out[c * rowBytes, (c + 1) * rowBytes), each
// sample big-endian and inverted (65535 - v) where the mode stores 0 for full ink.
void sixteenBitChannelRows(const std::uint8_t* packed, const PageImage& image,
                           const PsdModel& model, std::vector<std::uint8_t>& out);
