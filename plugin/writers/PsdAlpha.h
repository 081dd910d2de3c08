// A Photoshop document with an alpha channel: one more channel after the colour channels,
// 255 opaque (65535 at 16 bits). Bitmap-mode images go as 8-bit grayscale and Indexed-mode images
// as their RGB entries, since neither mode takes an extra channel.
#pragma once

#include <cstdint>

#include "plugin/images/AlphaMask.h"
#include "plugin/writers/PsdModel.h"

// Whether the stored model can take an alpha channel: all but Multichannel, whose channels
// are inks. Never for an image the writer refuses whatever its alpha: its mask is not opened,
// since a problem of the mask would be told of an image not written.
bool psdTakesAlpha(const PageImage& image, const PsdModel& stored);

// The model of the file with the alpha channel, from the model without it.
PsdModel psdModelWithAlpha(const PageImage& image, const PsdModel& stored);

// The model of the colour channels of a file of model `withAlpha` (one channel fewer).
PsdModel psdColourChannels(const PsdModel& withAlpha);

// Fills the alpha channel's row (after the colour channels' rows of out, rowBytes each) with
// the mask's next row (at 16 bits in a 16-bit document), and undoes the matte on the colour
// channels' rows of device gray, RGB and CMYK images whose matte gives every channel a value.
void putAlphaRow(AlphaMask& alpha, const PsdModel& colour, std::uint8_t* out);
