// How an image's colour model is stored in a Photoshop document: colour mode, depth, channels
// and how each channel's bytes are produced.
#pragma once

#include <cstdint>

#include "plugin/images/PageImage.h"
#include "plugin/writers/ImageModel.h"

enum class PsdRows {
    Bitmap,        // the packed 1-bit rows, every byte inverted
    Samples,       // channel c of a pixel = its scaled sample c (inverted when `inverted`)
    Indices,       // the unscaled index of each pixel
    TableEntries,  // channel c of a pixel = byte c of its colour-table entry (inverted...)
};

enum PsdMode : std::uint16_t {
    kPsdBitmap = 0,
    kPsdGrayscale = 1,
    kPsdIndexed = 2,
    kPsdRGB = 3,
    kPsdCMYK = 4,
    kPsdMultichannel = 7,
    kPsdLab = 9,
};

struct PsdModel {
    ImageModel model;
    std::uint16_t mode;
    std::uint16_t depth;
    std::uint32_t channels;  // a version 1 document holds at most 56
    PsdRows rows;
    bool inverted;             // 255 - value: the mode stores 0 for full ink
    int tableEntryBytes;       // TableEntries and Indexed mode: bytes per colour-table entry
    std::uint64_t rowBytes;    // bytes of one channel row
    std::uint64_t dataLength;  // the whole image data: channels × height × rowBytes
};

// The image must have passed checkImage.
PsdModel psdModel(const PageImage& image, ImageModel model);

// Sets rowBytes and dataLength from the model's depth and channels: each channel row holds the
// image's width of samples at that depth.
void measurePsdRows(const PageImage& image, PsdModel& model);
