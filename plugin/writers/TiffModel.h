// How an image's colour model is stored in a TIFF file: photometric interpretation, bits and
// samples per pixel, and how each row of image data is produced.
#pragma once

#include <cstdint>

#include "plugin/images/PageImage.h"
#include "plugin/writers/ImageModel.h"

enum class TiffRows {
    AsStored,      // the packed rows unchanged (16-bit samples put in the file's byte order)
    Lab,           // L, a - 128, b - 128 from scaled samples
    InvertedGray,  // 255 - scaled sample
    TableEntries,  // each index replaced by its colour-table entry (Lab entries shifted)
};

struct TiffModel {
    ImageModel model;
    std::uint16_t photometric;
    std::uint16_t bitsPerSample;
    std::uint32_t samplesPerPixel;  // the file holds at most kMaxTiffSamplesPerPixel
    TiffRows rows;
    int tableEntryBytes;       // TableEntries and the palette: bytes per colour-table entry
    bool inks;                 // separated channels that are not CMYK: InkSet, NumberOfInks
    std::uint64_t rowBytes;    // bytes written per image row
    std::uint64_t dataLength;  // rowBytes × height: the StripByteCounts value (saturated)
};

// SamplesPerPixel is a SHORT.
constexpr std::uint32_t kMaxTiffSamplesPerPixel = 0xFFFF;

// Photometric interpretations written.
constexpr std::uint16_t kTiffWhiteIsZero = 0;
constexpr std::uint16_t kTiffBlackIsZero = 1;
constexpr std::uint16_t kTiffRGB = 2;
constexpr std::uint16_t kTiffPalette = 3;
constexpr std::uint16_t kTiffSeparated = 5;
constexpr std::uint16_t kTiffCIELab = 8;

// The image must have passed checkImage.
TiffModel tiffModel(const PageImage& image, ImageModel model);

// Sets rowBytes and dataLength from the model's samples per pixel and bits per sample.
void measureTiffRows(const PageImage& image, TiffModel& model);
