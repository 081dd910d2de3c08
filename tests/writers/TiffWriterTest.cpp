// The TIFF writer on images served by the fake host, checked byte for byte.
#include "plugin/writers/TiffWriter.h"

#include <gtest/gtest.h>

#include "plugin/images/HostProgress.h"
#include "plugin/writers/TiffDirectory.h"
#include "tests/writers/Hex.h"
#include "tests/writers/WriterTestSupport.h"

using namespace writertest;

namespace {

// Saves small images through saveAsTiff and compares the resulting files with hand-computed bytes.
// A test usually registers a color space with a FakeHost, builds a PageImage on it from literal
// sample bytes, and writes it in one or both byte orders. Two tests compare the whole file; others
// use entryOf to read a directory entry and stripOf to follow the directory to the pixels. A
// parameterized table covers the color models with one pixel each, and the refusal tests check the
// result code and that no file is left.
Written writeTiff(PageImage& image, SaveFlags flags) {
    return writeWith(&saveAsTiff, image, flags, "out.tif");
}

// The image data of a single-strip file, found through its directory.
std::vector<std::uint8_t> stripOf(const std::vector<std::uint8_t>& file) {
    // A TIFF file starts with II for little-endian or MM for big-endian, so one byte settles how
    // the rest is read. at() throws on an empty file instead of reading past its end.
    const bool little = file.at(0) == 'I';
    auto u16 = [&](std::size_t at) { return little ? le16(file, at) : be16(file, at); };
    auto u32 = [&](std::size_t at) { return little ? le32(file, at) : be32(file, at); };
    // Relies on the writer placing the directory directly after the 8-byte header: the entry count
    // is at 8 and the first entry at 10. A directory placed elsewhere would need the offset stored
    // at byte 4.
    const std::uint32_t n = u16(8);
    // Both stay 0 when the tags are missing, so a file without a strip does not yield stray bytes.
    std::uint32_t offset = 0, count = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Each entry takes 12 bytes: tag 2, type 2, count 4, value 4. Entry 6 therefore starts at
        // 82 and its value at 90. The value is read as four bytes because the writer stores both
        // strip tags as 32-bit numbers.
        const std::size_t e = 10 + 12 * i;
        if (u16(e) == kTagStripOffsets)
            offset = u32(e + 8);
        if (u16(e) == kTagStripByteCounts)
            count = u32(e + 8);
    }
    return slice(file, offset, count);
}

// The entry of `tag` as (type, count, last field) in the file's byte order.
struct RawEntry {
    std::uint32_t type, count, field;
};
RawEntry entryOf(const std::vector<std::uint8_t>& file, std::uint16_t tag) {
    const bool little = file.at(0) == 'I';
    auto u16 = [&](std::size_t at) { return little ? le16(file, at) : be16(file, at); };
    auto u32 = [&](std::size_t at) { return little ? le32(file, at) : be32(file, at); };
    for (std::uint32_t i = 0; i < u16(8); ++i) {
        const std::size_t e = 10 + 12 * i;
        if (u16(e) == tag) {
            const std::uint32_t type = u16(e + 2);
            // A single short sits in the first two bytes of the field. Read as four bytes, the
            // big-endian field 00010000 would give 65536 instead of 1. For other types or counts
            // the whole field is returned, which may be a value or a file offset.
            const std::uint32_t field =
                (type == kTiffShort && u32(e + 4) == 1) ? u16(e + 8) : u32(e + 8);
            return {type, u32(e + 4), field};
        }
    }
    // No TIFF type is 0, so a missing tag cannot be mistaken for a real entry when the type or
    // count is checked.
    return {0, 0, 0};
}

}  // namespace

TEST(TiffWriter, RgbTwoByTwoBigEndianMatchesTheLayout) {
    FakeHost host;
    PDEColorSpace rgb = host.addColorSpace({.name = "DeviceRGB", .components = 3});
    PageImage image = fakePageImage(host, rgb, 2, 2, 8, kRgb2x2);
    const Written out = writeTiff(image, 0);
    ASSERT_EQ(out.result, kSaveWritten);
    // The data region starts after header, count, 12 entries and the next-directory link: 8 + 2 +
    // 144 + 4 = 158, or 9E. Three BitsPerSample shorts take 6 bytes, so the image is at 164 (A4);
    // its 12 bytes lead to the resolutions at 176 (B0) and 184 (B8). The file ends at 192. Adding
    // an entry or changing the order of the data moves all these offsets.
    const std::vector<std::uint8_t> expected =
        hex("4D4D 002A 00000008 000C"
            "00FE 0004 00000001 00000000"
            "0100 0004 00000001 00000002"
            "0101 0004 00000001 00000002"
            "0102 0003 00000003 0000009E"
            "0103 0003 00000001 00010000"
            "0106 0003 00000001 00020000"
            "0111 0004 00000001 000000A4"
            "0115 0003 00000001 00030000"
            "0116 0004 00000001 00000002"
            "0117 0004 00000001 0000000C"
            "011A 0005 00000001 000000B0"
            "011B 0005 00000001 000000B8"
            "00000000"
            "0008 0008 0008"
            "0A141E 28323C 46505A 646E78"
            "00000048 00000001"
            "00000048 00000001");
    EXPECT_EQ(out.bytes, expected);
}

TEST(TiffWriter, RgbTwoByTwoLittleEndianMatchesTheLayout) {
    FakeHost host;
    PDEColorSpace rgb = host.addColorSpace({.name = "DeviceRGB", .components = 3});
    PageImage image = fakePageImage(host, rgb, 2, 2, 8, kRgb2x2);
    const Written out = writeTiff(image, kSaveLittleEndian);
    ASSERT_EQ(out.result, kSaveWritten);
    // Offsets and order match the big-endian file; only the bytes within each number are reversed.
    // The pixel row is identical, since 8-bit samples have no byte order.
    const std::vector<std::uint8_t> expected =
        hex("4949 2A00 08000000 0C00"
            "FE00 0400 01000000 00000000"
            "0001 0400 01000000 02000000"
            "0101 0400 01000000 02000000"
            "0201 0300 03000000 9E000000"
            "0301 0300 01000000 01000000"
            "0601 0300 01000000 02000000"
            "1101 0400 01000000 A4000000"
            "1501 0300 01000000 03000000"
            "1601 0400 01000000 02000000"
            "1701 0400 01000000 0C000000"
            "1A01 0500 01000000 B0000000"
            "1B01 0500 01000000 B8000000"
            "00000000"
            "0800 0800 0800"
            "0A141E 28323C 46505A 646E78"
            "48000000 01000000"
            "48000000 01000000");
    EXPECT_EQ(out.bytes, expected);
}

TEST(TiffWriter, ThumbnailFlagAddsTheResourceAsTheLastThingInTheFile) {
    FakeHost host;
    PDEColorSpace rgb = host.addColorSpace({.name = "DeviceRGB", .components = 3});
    PageImage image = fakePageImage(host, rgb, 2, 2, 8, kRgb2x2);
    const Written out = writeTiff(image, kSaveLittleEndian | kSaveThumbnail);
    ASSERT_EQ(out.result, kSaveWritten);
    const auto& b = out.bytes;
    // The usual 12 entries plus the one for the resource block. The extra entry pushes the data
    // region 12 bytes further on, from 158 to 170.
    EXPECT_EQ(le16(b, 8), 13u);
    // 40 bytes of headers and three bytes per thumbnail pixel make 37672. Even this 2 × 2 image
    // gets a full 112 × 112 thumbnail.
    const std::uint32_t block = 40 + 112 * 112 * 3;
    // Data region at 14 + 12 × 13 = 170: BitsPerSample, image, XResolution, YResolution, block.
    EXPECT_EQ(entryOf(b, kTagBitsPerSample).field, 170u);
    EXPECT_EQ(entryOf(b, kTagStripOffsets).field, 176u);
    EXPECT_EQ(entryOf(b, kTagXResolution).field, 188u);
    EXPECT_EQ(entryOf(b, kTagYResolution).field, 196u);
    const RawEntry resources = entryOf(b, kTagPhotoshopResources);
    EXPECT_EQ(resources.type, kTiffByte);
    EXPECT_EQ(resources.count, block);
    EXPECT_EQ(resources.field, 204u);
    // Fatal, because the slices below read inside the block; it also proves that nothing follows
    // the block.
    ASSERT_EQ(b.size(), 204u + block);
    // The block keeps its big-endian form inside the little-endian file.
    EXPECT_EQ(slice(b, 204, 12), hex("3842494D 0409 0000 0000931C"));
    EXPECT_EQ(be32(b, 204 + 16), 112u);
    // First thumbnail pixel is the top-left image pixel, stored blue, green, red.
    EXPECT_EQ(slice(b, 204 + 40, 3), hex("1E140A"));
}

TEST(TiffWriter, ProgressCountsEachImageRowOnceWithAThumbnail) {
    FakeHost host;
    PDEColorSpace rgb = host.addColorSpace({.name = "DeviceRGB", .components = 3});
    PageImage image = fakePageImage(host, rgb, 2, 2, 8, kRgb2x2);
    // The write has to happen between begin and end for its rows to reach the host's progress
    // display. The fake host keeps the last values, so they can be read after end.
    hostProgress().begin();
    const Written out = writeTiff(image, kSaveThumbnail);
    hostProgress().end();
    ASSERT_EQ(out.result, kSaveWritten);
    // The thumbnail is built from the writer's own pass: two rows, read once.
    EXPECT_EQ(host.progress.duration, 2);
    EXPECT_EQ(host.progress.value, 2);
    // The image's data stream must be closed again by the time the save returns.
    EXPECT_EQ(host.openStreams(), 0);
}

TEST(TiffWriter, OneBitGrayKeepsItsPackedRows) {
    FakeHost host;
    PDEColorSpace gray = host.addColorSpace({.name = "DeviceGray", .components = 1});
    // Ten one-bit pixels need two bytes, the last six bits being padding. Three rows make the 6
    // bytes expected in the strip; running the rows together would need only 4 and would break
    // readers, which expect each row to begin on a byte.
    PageImage image = fakePageImage(host, gray, 10, 3, 1, {0xFF, 0xC0, 0x00, 0x00, 0xA5, 0x40});
    const Written out = writeTiff(image, 0);
    ASSERT_EQ(out.result, kSaveWritten);
    EXPECT_EQ(be16(out.bytes, 8), 12u);
    EXPECT_EQ(entryOf(out.bytes, kTagPhotometric).field, kTiffBlackIsZero);
    const RawEntry bits = entryOf(out.bytes, kTagBitsPerSample);
    EXPECT_EQ(bits.count, 1u);
    // One short lies in the entry itself, so this is the depth and not an offset.
    EXPECT_EQ(bits.field, 1u);
    EXPECT_EQ(entryOf(out.bytes, kTagStripByteCounts).field, 6u);
    EXPECT_EQ(stripOf(out.bytes), hex("FFC0 0000 A540"));
}

struct SampleCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char* name;
    FakeColorSpaceSpec space;
    // Depth of the stored samples. The written depth can differ: a 2-bit index looked up in a gray
    // table comes out as a full byte.
    int bpc;
    std::vector<std::uint8_t> data;  // one pixel
    std::uint32_t photometric;
    // Exact strip contents, length included, so a wrong number of samples fails as well as a wrong
    // value.
    std::vector<std::uint8_t> strip;
};

// The empty fixture only ties the table to the test body; each row then runs and is reported as
// its own test.
class TiffSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(TiffSamples, AreWrittenInTheModelsForm) {
    const SampleCase& c = GetParam();
    FakeHost host;
    // A fresh host and image for every row, so no color space or stream carries over from one
    // model to the next.
    PageImage image = fakePageImage(host, host.addColorSpace(c.space), 1, 1, c.bpc, c.data);
    const Written out = writeTiff(image, 0);
    ASSERT_EQ(out.result, kSaveWritten);
    EXPECT_EQ(entryOf(out.bytes, kTagPhotometric).field, c.photometric);
    EXPECT_EQ(stripOf(out.bytes), c.strip);
}

// Lab keeps L and moves a and b by 128, modulo 256: 128 becomes 00 and 0 becomes 80. Separation
// tints are inverted because 0 means no ink but black in the file, so 255 is written as 00;
// one-ink DeviceN keeps its value and declares white as zero instead. Other indexed images are
// expanded: index 1 in the CMYK table picks its second four bytes, 10 20 30 40. An index above
// hival, such as 200 with hival 0, gives zeros rather than the last color.
INSTANTIATE_TEST_SUITE_P(
    Models, TiffSamples,
    ::testing::Values(
        SampleCase{"LabShiftsAAndB",
                   {.name = "Lab", .components = 3},
                   8,
                   {255, 128, 0},
                   8,
                   hex("FF 00 80")},
        SampleCase{"SeparationZeroIsWhite", {.name = "Separation"}, 8, {0}, 1, hex("FF")},
        SampleCase{"SeparationFullIsBlack", {.name = "Separation"}, 8, {255}, 1, hex("00")},
        SampleCase{"OneBitSeparationTintIsBlack", {.name = "Separation"}, 1, {0x80}, 1, hex("00")},
        SampleCase{"CmykAsStored",
                   {.name = "DeviceCMYK", .components = 4},
                   8,
                   {1, 2, 3, 4},
                   5,
                   hex("01020304")},
        SampleCase{"IccRgbAsStored",
                   {.name = "ICCBased", .components = 3},
                   8,
                   {1, 2, 3},
                   2,
                   hex("010203")},
        SampleCase{"IndexedCmykThroughTheTable",
                   {.name = "Indexed",
                    .base = "DeviceCMYK",
                    .baseComponents = 4,
                    .hival = 1,
                    .table = {0, 0, 0, 0, 10, 20, 30, 40}},
                   8,
                   {1},
                   5,
                   hex("0A141E28")},
        SampleCase{"IndexedLabThroughTheTableShifted",
                   {.name = "Indexed",
                    .base = "Lab",
                    .baseComponents = 3,
                    .hival = 0,
                    .table = {200, 128, 0}},
                   8,
                   {0},
                   8,
                   hex("C8 00 80")},
        SampleCase{"IndexAboveHivalReadsZeros",
                   {.name = "Indexed",
                    .base = "DeviceCMYK",
                    .baseComponents = 4,
                    .hival = 0,
                    .table = {9, 9, 9, 9}},
                   8,
                   {200},
                   5,
                   hex("00000000")},
        SampleCase{"DeviceNOneInkIsWhiteIsZero",
                   {.name = "DeviceN", .components = 1},
                   8,
                   {7},
                   0,
                   hex("07")},
        SampleCase{"IccTwoChannelsAreSeparations",
                   {.name = "ICCBased", .components = 2},
                   8,
                   {7, 8},
                   5,
                   hex("0708")},
        SampleCase{"IndexedOverIccGrayThroughTheTable",
                   {.name = "Indexed",
                    .base = "ICCBased",
                    .baseComponents = 1,
                    .hival = 1,
                    .table = {0, 99}},
                   8,
                   {1},
                   1,
                   hex("63")},
        SampleCase{"IndexedOverDeviceGrayThroughTheTable",
                   {.name = "Indexed",
                    .base = "DeviceGray",
                    .baseComponents = 1,
                    .hival = 1,
                    .table = {0, 99}},
                   8,
                   {1},
                   1,
                   hex("63")},
        SampleCase{"IndexedOverCalGrayThroughTheTable",
                   {.name = "Indexed",
                    .base = "CalGray",
                    .baseComponents = 1,
                    .hival = 2,
                    .table = {0, 0, 77}},
                   2,
                   {0x80},  // index 2
                   1,
                   hex("4D")},
        SampleCase{"IndexedOverSeparationTintsInverted",
                   {.name = "Indexed",
                    .base = "Separation",
                    .baseComponents = 1,
                    .hival = 1,
                    .table = {0, 255}},
                   8,
                   {1},
                   1,
                   hex("00")},
        SampleCase{"IndexedOverDeviceNInks",
                   {.name = "Indexed",
                    .base = "DeviceN",
                    .baseComponents = 3,
                    .hival = 1,
                    .table = {0, 0, 0, 10, 20, 30}},
                   8,
                   {1},
                   5,
                   hex("0A141E")},
        SampleCase{"IndexedOverOneInkDeviceNIsWhiteIsZero",
                   {.name = "Indexed",
                    .base = "DeviceN",
                    .baseComponents = 1,
                    .hival = 1,
                    .table = {0, 7}},
                   8,
                   {1},
                   0,
                   hex("07")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TiffWriter, SixteenBitSamplesFollowTheFileByteOrder) {
    FakeHost host;
    PDEColorSpace gray = host.addColorSpace({.name = "DeviceGray", .components = 1});
    // The host supplies 16-bit samples high byte first, so a big-endian file takes them unchanged.
    PageImage image = fakePageImage(host, gray, 2, 1, 16, {0x12, 0x34, 0xAB, 0xCD});
    const Written big = writeTiff(image, 0);
    EXPECT_EQ(entryOf(big.bytes, kTagBitsPerSample).field, 16u);
    EXPECT_EQ(stripOf(big.bytes), hex("1234 ABCD"));
    // The same image is saved a second time, so a save must leave it readable. Bytes are swapped
    // within each sample, 1234 to 3412, while the samples stay in order.
    const Written little = writeTiff(image, kSaveLittleEndian);
    EXPECT_EQ(entryOf(little.bytes, kTagBitsPerSample).field, 16u);
    EXPECT_EQ(stripOf(little.bytes), hex("3412 CDAB"));
}

TEST(TiffWriter, DeviceNWithThreeInksNamesItsInks) {
    FakeHost host;
    PDEColorSpace deviceN = host.addColorSpace({.name = "DeviceN", .components = 3});
    PageImage image = fakePageImage(host, deviceN, 1, 1, 8, {1, 2, 3});
    const Written out = writeTiff(image, 0);
    ASSERT_EQ(out.result, kSaveWritten);
    // Three samples per pixel could pass for RGB. The photometric value and the ink tags are what
    // tell a reader that these are inks, and InkSet 2 says that they are not CMYK.
    EXPECT_EQ(entryOf(out.bytes, kTagPhotometric).field, kTiffSeparated);
    EXPECT_EQ(entryOf(out.bytes, kTagInkSet).field, 2u);
    EXPECT_EQ(entryOf(out.bytes, kTagNumberOfInks).field, 3u);
    EXPECT_EQ(entryOf(out.bytes, kTagSamplesPerPixel).field, 3u);
}

TEST(TiffWriter, PaletteMapHoldsTheTableInBothBytesOfEachValue) {
    FakeHost host;
    PDEColorSpace indexed = host.addColorSpace({.name = "Indexed",
                                                .components = 1,
                                                .base = "DeviceRGB",
                                                .baseComponents = 3,
                                                .hival = 1,
                                                .table = {255, 0, 0, 0, 0, 255}});
    PageImage image = fakePageImage(host, indexed, 2, 1, 8, {0, 1});
    // One expected map serves both byte orders because each value repeats its byte: FF becomes
    // FFFF, which reads the same when swapped.
    for (SaveFlags flags : {SaveFlags{0}, kSaveLittleEndian}) {
        const Written out = writeTiff(image, flags);
        ASSERT_EQ(out.result, kSaveWritten);
        const RawEntry map = entryOf(out.bytes, kTagColorMap);
        EXPECT_EQ(entryOf(out.bytes, kTagPhotometric).field, kTiffPalette);
        // An 8-bit palette needs 3 × 256 values whatever hival says. Here only two colors exist,
        // and the other entries must be zero.
        ASSERT_EQ(map.count, 768u);
        std::vector<std::uint8_t> expected(1536, 0);
        expected[0] = expected[1] = 0xFF;                              // red 0
        // The map holds all reds, then all greens, then all blues. Blue of color 1 is value 512 +
        // 1 = 513, so it occupies bytes 1026 and 1027.
        expected[2 * (512 + 1)] = expected[2 * (512 + 1) + 1] = 0xFF;  // blue 1
        EXPECT_EQ(slice(out.bytes, map.field, 1536), expected);
        // The indices are stored as they are; with an RGB base the table goes into the map and the
        // pixels are not expanded.
        EXPECT_EQ(stripOf(out.bytes), hex("00 01"));
    }
}

TEST(TiffWriter, PaletteBelowEightBitsHasAMapOfTwoToTheDepthEntries) {
    FakeHost host;
    PDEColorSpace indexed = host.addColorSpace({.name = "Indexed",
                                                .components = 1,
                                                .base = "DeviceRGB",
                                                .baseComponents = 3,
                                                .hival = 3,
                                                .table = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
    // 1B is 00 01 10 11 in binary: indices 0 to 3, four pixels in one byte.
    PageImage image = fakePageImage(host, indexed, 4, 1, 2, {0x1B});
    const Written out = writeTiff(image, 0);
    ASSERT_EQ(out.result, kSaveWritten);
    const RawEntry map = entryOf(out.bytes, kTagColorMap);
    // Three planes of 2² = 4 entries. The count follows the depth, and a map sized for 8 bits
    // would not match a 2-bit image.
    ASSERT_EQ(map.count, 12u);
    // The table runs color by color, 1 2 3 then 4 5 6, while the map runs plane by plane: reds 1 4
    // 7 10, greens 2 5 8 11, blues 3 6 9 12. Each byte is doubled, and 12 values take 24 bytes.
    EXPECT_EQ(slice(out.bytes, map.field, 24),
              hex("0101 0404 0707 0A0A  0202 0505 0808 0B0B  0303 0606 0909 0C0C"));
    EXPECT_EQ(stripOf(out.bytes), hex("1B"));
}

TEST(TiffWriter, FolderThatDoesNotExistGivesInvalidHandleAndNoFile) {
    FakeHost host;
    PDEColorSpace rgb = host.addColorSpace({.name = "DeviceRGB", .components = 3});
    PageImage image = fakePageImage(host, rgb, 2, 2, 8, kRgb2x2);
    ScratchDir dir;
    const std::string path = dir.file("missing/out.tif");
    // saveErrorText describes 6 as an invalid file handle, so the user sees that text and not the
    // ones for a missing file or path. The failure comes back as a result code; no exception may
    // leave saveAsTiff.
    EXPECT_EQ(saveAsTiff(image, path, 0), 6);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(host.openStreams(), 0);
}

TEST(TiffWriter, BackslashSeparatorsReachTheFile) {
    FakeHost host;
    PDEColorSpace rgb = host.addColorSpace({.name = "DeviceRGB", .components = 3});
    PageImage image = fakePageImage(host, rgb, 2, 2, 8, kRgb2x2);
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    EXPECT_EQ(saveAsTiff(image, dir.path().string() + "\\sub\\out.tif", 0), kSaveWritten);
    // Read back through forward slashes, which shows that the backslashes were taken as separators
    // and not as part of one long file name. 192 is the full length of the 2 × 2 RGB layout.
    EXPECT_EQ(readFile(dir.file("sub/out.tif")).size(), 192u);
}

TEST(TiffWriter, DataPastFourGibibytesIsRefusedBeforeAnythingIsWritten) {
    FakeHost host;
    PDEColorSpace indexed = host.addColorSpace({.name = "Indexed",
                                                .components = 1,
                                                .base = "DeviceCMYK",
                                                .baseComponents = 4,
                                                .hival = 0,
                                                .table = {0, 0, 0, 0}});
    // 1.2 G indices become 4.8 GB of CMYK.
    PDEImage element = host.addImage({.attrs = fakeImageAttrs(40000, 30000, 8),
                                      .matrix = fakeScaleMatrix(40000, 30000),
                                      .colorSpace = indexed,
                                      .data = {},
                                      .dataLength = 40000u * 30000u});
    PageImage image;
    // Only the attributes are loaded, so a size of 1.2 billion bytes can be declared without
    // supplying any data.
    image.readAttributes(element);
    ScratchDir dir;
    // The check has to use the expanded size: the indices alone would fit in 32-bit offsets. It
    // also needs 64-bit arithmetic, since 4,800,000,000 wraps to 505,032,704 in 32 bits and would
    // seem to fit.
    EXPECT_EQ(saveAsTiff(image, dir.file("big.tif"), 0), kSaveImageTooLarge);
    EXPECT_FALSE(std::filesystem::exists(dir.file("big.tif")));
    // The refusal must come before the data stream is requested, as this image has none to give.
    EXPECT_FALSE(host.called("PDEImageGetDataStm"));
}

TEST(TiffWriter, UnsupportedDepthIsRefused) {
    FakeHost host;
    PDEColorSpace gray = host.addColorSpace({.name = "DeviceGray", .components = 1});
    // Two 3-bit samples fill 6 bits, so each row is one byte and the data has the right length.
    // Only the depth can be the reason for the refusal.
    PageImage image = fakePageImage(host, gray, 2, 2, 3, {0, 0});
    ScratchDir dir;
    EXPECT_EQ(saveAsTiff(image, dir.file("odd.tif"), 0), kSaveImageUnreadable);
    EXPECT_FALSE(std::filesystem::exists(dir.file("odd.tif")));
}

TEST(TiffWriter, TwoBitsPerSampleValuesSitInTheEntryItself) {
    FakeHost host;
    PDEColorSpace deviceN = host.addColorSpace({.name = "DeviceN", .components = 2});
    PageImage image = fakePageImage(host, deviceN, 1, 1, 8, {1, 2});
    const Written out = writeTiff(image, kSaveLittleEndian);
    ASSERT_EQ(out.result, kSaveWritten);
    const RawEntry bits = entryOf(out.bytes, kTagBitsPerSample);
    EXPECT_EQ(bits.count, 2u);
    // Two shorts fill the four bytes exactly, so they are stored in place of an offset. With a
    // count of 2, entryOf returns the whole field: bytes 08 00 08 00 read as 00080008. Three
    // shorts no longer fit, which is why the RGB files hold an offset here.
    EXPECT_EQ(bits.field, 0x00080008u);
    EXPECT_EQ(stripOf(out.bytes), hex("0102"));
}
