// The colour model a writer sees in an image: its ColorSpaceInfo reduced to the cases the
// TIFF and PSD tables distinguish, ICCBased spaces and bases standing for their device family.
#pragma once

#include <cstdint>

#include "plugin/images/ColorSpaceInfo.h"
#include "plugin/images/PageImage.h"
#include "plugin/writers/SaveTypes.h"

enum class ImageModel {
    Gray,  // DeviceGray, CalGray, ICCBased gray
    RGB,   // DeviceRGB, CalRGB, ICCBased RGB
    CMYK,  // DeviceCMYK, ICCBased CMYK
    Lab,
    Separation,
    IndexedRGB,   // over DeviceRGB, CalRGB or an ICCBased RGB base
    IndexedCMYK,  // over DeviceCMYK or an ICCBased CMYK base
    IndexedLab,
    IndexedOther,  // over an ICCBased base of some other component count
    // Indexed over bases that classification leaves Unknown, put through the table:
    IndexedGray,        // over DeviceGray or CalGray
    IndexedSeparation,  // over Separation: one tint per entry
    IndexedInks,        // over DeviceN: ink amounts per entry
    Other,              // Unknown (DeviceN, ...) and ICCBased of some other component count
};

ImageModel imageModel(const ColorSpaceInfo& info);

// Bytes of one colour-table entry for an Indexed model (0 for the others). For IndexedOther and
// the bases classification leaves Unknown this asks the host for the base's component count.
int tableEntryBytes(const PageImage& image, ImageModel model);

// a × b, or the largest value the type holds when that overflows: a size that no limit lets
// through.
std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b);

// kSaveWritten when the image can be read row by row into a valid file: a positive size, a
// depth of 1, 2, 4, 8 or 16 (at most 8 for Indexed), the component count the model has (and a
// colour table of the base's components). kSaveImageUnreadable otherwise.
SaveResult checkImage(const PageImage& image, ImageModel model);

// Rows a save reads from the image, for the progress duration: each row once, as an embedded
// thumbnail is built from the same pass. At most the largest int.
int rowsToRead(const PageImage& image);

// The colour table of an Indexed image, copied into a zero-filled buffer of 256 entries of
// entryBytes each, so that indices beyond the space's highest index read zeros.
std::vector<std::uint8_t> readPaddedColorTable(const PageImage& image, int entryBytes);
