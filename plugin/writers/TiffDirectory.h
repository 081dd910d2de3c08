// The one image file directory of a written TIFF, prepared as a list of entries before any
// offset is known.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/images/PageImage.h"
#include "plugin/writers/SaveTypes.h"
#include "plugin/writers/TiffModel.h"

enum TiffType : std::uint16_t {
    kTiffByte = 1,
    kTiffShort = 3,
    kTiffLong = 4,
    kTiffRational = 5,
};

enum TiffTag : std::uint16_t {
    kTagNewSubfileType = 254,
    kTagImageWidth = 256,
    kTagImageLength = 257,
    kTagBitsPerSample = 258,
    kTagCompression = 259,
    kTagPhotometric = 262,
    kTagStripOffsets = 273,
    kTagSamplesPerPixel = 277,
    kTagRowsPerStrip = 278,
    kTagStripByteCounts = 279,
    kTagXResolution = 282,
    kTagYResolution = 283,
    kTagPredictor = 317,
    kTagColorMap = 320,
    kTagInkSet = 332,
    kTagNumberOfInks = 334,
    kTagPhotoshopResources = 34377,
};

struct TiffEntry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint32_t value;             // when the entry has no out-of-line data
    std::vector<std::uint8_t> data;  // out-of-line data, already in the file's byte order
    std::uint32_t dataLength;        // data.size(); for StripOffsets the image data length

    // Whether the entry's last field is an offset into the data region. Data of four bytes or
    // fewer (two SHORT bits-per-sample values) must sit in the field itself. The StripOffsets
    // entry of an uncompressed image points at the image data, which it counts as its own; a
    // compressed image's data go last, and its strip entries are filled in once written.
    bool outOfLine() const {
        return data.size() > 4 || (tag == kTagStripOffsets && data.empty() && dataLength != 0);
    }
};

// The directory for an image that passed checkImage, whose data length fits 32 bits and whose
// samples per pixel fit 16.
// With kSaveThumbnail the Photoshop resources entry holds the thumbnail resource with its
// pixels 0 (thumbnailResourcePlaceholder); the writer puts them in once it has read the image.
// With a compression in the flags, the strips are those of tiffStripLayout and their offsets
// and byte counts are 0, to be filled in once the strips are written.
std::vector<TiffEntry> buildTiffDirectory(PageImage& image, SaveFlags flags);
std::vector<TiffEntry> buildTiffDirectory(PageImage& image, const TiffModel& model,
                                          SaveFlags flags);

// Deflate and LZW rows of 8- or 16-bit samples are differenced (Predictor 2) before coding.
bool tiffUsesPredictor(const TiffModel& model, Compression compression);
