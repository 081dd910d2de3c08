/*
 * Prepares the directory of a TIFF as a list of entries, before any file offset exists.
 * buildTiffDirectory walks the model and the save flags and appends entries in ascending tag
 * order, which the format requires and addExtraSamplesEntry relies on. Short values go into the
 * entry itself through inlineEntry; longer ones are serialized by helpers in the file's byte order
 * and attached by dataEntry. Strip positions and thumbnail pixels are left as zeros of the final
 * size, so the layout can be fixed first and the contents filled in later.
 */
#include "plugin/writers/TiffDirectory.h"

#include <algorithm>

#include "plugin/writers/ByteOrder.h"
#include "plugin/writers/ResourceBlock.h"
#include "plugin/writers/TiffStrips.h"

namespace {

TiffEntry inlineEntry(std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    return TiffEntry{tag, type, 1, value, {}, 0};
}

TiffEntry dataEntry(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                    std::vector<std::uint8_t> data) {
    // The length is taken before the vector is moved into the entry; afterwards data would no
    // longer hold it.
    const auto length = static_cast<std::uint32_t>(data.size());
    return TiffEntry{tag, type, count, 0, std::move(data), length};
}

// The denominator is 1, so 300 pixels per inch is stored as 300/1. The eight bytes are too many
// for the entry's field and go out of line.
std::vector<std::uint8_t> rational(std::uint32_t numerator, ByteOrder order) {
    std::vector<std::uint8_t> bytes;
    append32(bytes, numerator, order);
    append32(bytes, 1, order);
    return bytes;
}

// 2^B values per colour, red plane first, each SHORT with both bytes equal to the table byte
// (so it reads the same in either byte order); indices beyond the table are black.
std::vector<std::uint8_t> colorMap(const PageImage& image, int bits) {
    // With 4 bits there are 16 entries per plane and 96 bytes in all; green for index 2 is at byte
    // 2 * (16 + 2) = 36.
    const std::size_t entries = std::size_t{1} << bits;
    const std::vector<std::uint8_t> table = readPaddedColorTable(image, 3);
    std::vector<std::uint8_t> map(entries * 3 * 2, 0);
    // The table is read for at most 256 indices, so a deeper palette keeps zeros for the rest.
    const std::size_t known = std::min<std::size_t>(entries, 256);
    for (std::size_t plane = 0; plane < 3; ++plane) {
        for (std::size_t i = 0; i < known; ++i) {
            const std::uint8_t v = table[3 * i + plane];
            map[2 * (plane * entries + i)] = v;
            map[2 * (plane * entries + i) + 1] = v;
        }
    }
    return map;
}

// TIFF's numbers for each compression.
std::uint16_t compressionTag(Compression compression) {
    switch (compression) {
        case Compression::Deflate:
            return 8;
        case Compression::Lzw:
            return 5;
        case Compression::PackBits:
            return 32773;
        case Compression::None:
            break;
    }
    return 1;
}

// A strip entry to be filled in: its value in the field for one strip, else an array of zeros.
TiffEntry stripsEntry(std::uint16_t tag, std::uint32_t strips, ByteOrder order) {
    // With a single strip the LONG fits the field. Two strips already need eight bytes, and the
    // zeros reserve that space so that filling them in later moves nothing.
    if (strips == 1) {
        return inlineEntry(tag, kTiffLong, 0);
    }
    std::vector<std::uint8_t> zeros;
    for (std::uint32_t i = 0; i < strips; ++i) {
        append32(zeros, 0, order);
    }
    return dataEntry(tag, kTiffLong, strips, std::move(zeros));
}

}  // namespace

bool tiffUsesPredictor(const TiffModel& model, Compression compression) {
    // Differencing works on whole 8- or 16-bit samples, so 1-, 2- and 4-bit images are coded as
    // they are. The directory and the row coding must agree on this answer, or a reader would undo
    // differences that were never made.
    return (compression == Compression::Deflate || compression == Compression::Lzw) &&
           (model.bitsPerSample == 8 || model.bitsPerSample == 16);
}

std::vector<TiffEntry> buildTiffDirectory(PageImage& image, SaveFlags flags) {
    const ImageModel model = imageModel(image.colorSpaceInfo);
    // Derives the model from the image itself; a caller that has altered the model, as for an
    // alpha channel, uses the other overload.
    return buildTiffDirectory(image, tiffModel(image, model), flags);
}

std::vector<TiffEntry> buildTiffDirectory(PageImage& image, const TiffModel& model,
                                          SaveFlags flags) {
    const ByteOrder order =
        (flags & kSaveLittleEndian) ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
    const auto width = static_cast<std::uint32_t>(image.width);
    const auto height = static_cast<std::uint32_t>(image.height);
    const auto samples = static_cast<std::uint16_t>(model.samplesPerPixel);

    std::vector<TiffEntry> entries;
    // Enough for the fullest list: twelve fixed entries, the predictor, two ink entries and the
    // thumbnail. A colour map and ink entries exclude each other.
    entries.reserve(16);
    entries.push_back(inlineEntry(kTagNewSubfileType, kTiffLong, 0));
    entries.push_back(inlineEntry(kTagImageWidth, kTiffLong, width));
    entries.push_back(inlineEntry(kTagImageLength, kTiffLong, height));
    // One depth fits the field as a value. Several are listed one per sample: two take four bytes
    // and still sit in the field, three take six and go out of line.
    if (samples == 1) {
        entries.push_back(inlineEntry(kTagBitsPerSample, kTiffShort, model.bitsPerSample));
    } else {
        std::vector<std::uint8_t> bits;
        for (int i = 0; i < samples; ++i) {
            append16(bits, model.bitsPerSample, order);
        }
        entries.push_back(dataEntry(kTagBitsPerSample, kTiffShort, samples, std::move(bits)));
    }
    const Compression compression = saveCompression(flags);
    entries.push_back(inlineEntry(kTagCompression, kTiffShort, compressionTag(compression)));
    entries.push_back(inlineEntry(kTagPhotometric, kTiffShort, model.photometric));
    if (compression == Compression::None) {
        TiffEntry strips = inlineEntry(kTagStripOffsets, kTiffLong, 0);
        // The length without any data makes outOfLine treat this entry as an offset, so the value
        // 0 is only a placeholder until the image data have a position.
        strips.dataLength = static_cast<std::uint32_t>(model.dataLength);
        entries.push_back(std::move(strips));
        entries.push_back(inlineEntry(kTagSamplesPerPixel, kTiffShort, samples));
        entries.push_back(inlineEntry(kTagRowsPerStrip, kTiffLong, height));
        entries.push_back(inlineEntry(kTagStripByteCounts, kTiffLong,
                                      static_cast<std::uint32_t>(model.dataLength)));
    } else {
        // Rows per strip and the number of strips come from the same layout, so both strip arrays
        // have one element for each strip.
        const TiffStripLayout layout = tiffStripLayout(model.rowBytes, height);
        entries.push_back(stripsEntry(kTagStripOffsets, layout.strips, order));
        entries.push_back(inlineEntry(kTagSamplesPerPixel, kTiffShort, samples));
        entries.push_back(inlineEntry(kTagRowsPerStrip, kTiffLong, layout.rowsPerStrip));
        entries.push_back(stripsEntry(kTagStripByteCounts, layout.strips, order));
    }
    entries.push_back(dataEntry(kTagXResolution, kTiffRational, 1,
                                rational(static_cast<std::uint32_t>(image.xResolution), order)));
    entries.push_back(dataEntry(kTagYResolution, kTiffRational, 1,
                                rational(static_cast<std::uint32_t>(image.yResolution), order)));
    if (tiffUsesPredictor(model, compression)) {
        entries.push_back(inlineEntry(kTagPredictor, kTiffShort, 2));  // horizontal differencing
    }
    if (model.photometric == kTiffPalette) {
        // The count is in SHORT values, not bytes: 8 bits give 3 * 256 = 768 values, matching the
        // 1536 bytes colorMap returns.
        const std::uint32_t count = 3u << model.bitsPerSample;
        entries.push_back(
            dataEntry(kTagColorMap, kTiffShort, count, colorMap(image, model.bitsPerSample)));
    }
    // These samples are inks other than CMYK; without InkSet, a Separated image is taken as CMYK.
    if (model.inks) {
        entries.push_back(inlineEntry(kTagInkSet, kTiffShort, 2));  // not CMYK
        entries.push_back(inlineEntry(kTagNumberOfInks, kTiffShort, samples));
    }
    if (flags & kSaveThumbnail) {
        ResourceBlock thumbnail = thumbnailResourcePlaceholder(image);
        // Taken in its own statement because the order in which arguments are evaluated is not
        // fixed, and the bytes are moved away in the same call.
        const std::uint32_t length = thumbnail.length();
        entries.push_back(
            dataEntry(kTagPhotoshopResources, kTiffByte, length, std::move(thumbnail.bytes)));
    }
    return entries;
}
