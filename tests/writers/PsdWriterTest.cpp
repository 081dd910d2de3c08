// The PSD writer on images served by the fake host, checked byte for byte.
#include "plugin/writers/PsdWriter.h"

#include <gtest/gtest.h>

#include "plugin/writers/PsdModel.h"
#include "tests/writers/Hex.h"
#include "tests/writers/WriterTestSupport.h"

using namespace writertest;

namespace {

// Each test here saves through this wrapper and gets back the save result with the bytes of the
// written file. The refusal tests further down call saveAsPsd themselves, because they also need
// the path to check whether a file was left behind.
Written writePsd(PageImage& image, SaveFlags flags) {
    return writeWith(&saveAsPsd, image, flags, "out.psd");
}

// Where the image data start: after the colour-mode data, the resources, the empty layer
// section and the compression field.
std::size_t dataStart(const std::vector<std::uint8_t>& b) {
    // The fixed header takes 26 bytes and is followed by the 4-byte length of the colour-mode
    // data, so this is the offset of the resource section's own length field. For RGB the
    // colour-mode data are empty, which gives 26 + 4 + 0 = 30; for an indexed image they are 768
    // bytes, which gives 798.
    const std::size_t resources = 26 + 4 + be32(b, 26);
    // Skips the resource length field and the resources, then 4 bytes for the layer section's
    // length and 2 for the compression field. With RGB and only the resolution resource this is 30
    // + 4 + 28 + 4 + 2 = 68. The sum holds only while the layer section is empty, since its length
    // is not read.
    return resources + 4 + be32(b, resources) + 4 + 2;
}

}  // namespace

TEST(PsdWriter, RgbTwoByTwoMatchesTheLayout) {
    FakeHost host;
    PDEColorSpace rgb = host.addColorSpace({.name = "DeviceRGB", .components = 3});
    PageImage image = fakePageImage(host, rgb, 2, 2, 8, kRgb2x2);
    const Written out = writePsd(image, kSaveLittleEndian);  // the byte-order bit changes nothing
    ASSERT_EQ(out.result, kSaveWritten);
    // The header gives 3 channels, height 2, width 2, depth 8 and mode 3. The colour-mode length
    // is 0, and the resources take 0x1C = 28 bytes: a 12-byte resource header and 16 bytes of
    // resolution data. After the zero layer length and zero compression come the samples, channel
    // by channel: the four reds 0A 28 46 64, then the greens, then the blues.
    EXPECT_EQ(out.bytes, hex("38425053 0001 000000000000 0003 00000002 00000002 0008 0003"
                             "00000000"
                             "0000001C"
                             "3842494D 03ED 0000 00000010 0048 0000 0001 0002 0048 0000 0001 0002"
                             "00000000 0000"
                             "0A284664 1432506E 1E3C5A78"));
}

TEST(PsdWriter, ThumbnailFollowsTheResolutionResource) {
    FakeHost host;
    PDEColorSpace rgb = host.addColorSpace({.name = "DeviceRGB", .components = 3});
    PageImage image = fakePageImage(host, rgb, 2, 2, 8, kRgb2x2);
    const Written out = writePsd(image, kSaveThumbnail);
    ASSERT_EQ(out.result, kSaveWritten);
    // The 2 × 2 image is enlarged to a 112 × 112 thumbnail of 3 bytes per pixel. The 40 extra
    // bytes are the 12-byte resource header and the 28-byte thumbnail header, so the block has 40
    // + 37632 = 37672 bytes.
    const std::uint32_t block = 40 + 112 * 112 * 3;
    // Total length of the resource section: the 28-byte resolution resource and the thumbnail
    // block, 37700 bytes together.
    const std::uint32_t r = 28 + block;
    EXPECT_EQ(be32(out.bytes, 30), r);
    // Resource data begin at 34, after the length field at 30. Skipping the 28-byte resolution
    // resource must land exactly on the thumbnail's signature, so this pins the order of the two
    // blocks.
    EXPECT_EQ(slice(out.bytes, 34 + 28, 8), hex("3842494D 0409 0000"));
    // With no colour-mode data, the samples start at 30 + 4 + r + 4 + 2 = r + 40. The value is
    // worked out apart from dataStart, so the next check also tests that helper.
    const std::size_t h = r + 40;
    EXPECT_EQ(dataStart(out.bytes), h);
    EXPECT_EQ(out.bytes.size(), h + 12);
    EXPECT_EQ(slice(out.bytes, h, 4), hex("0A284664"));
}

TEST(PsdWriter, IndexedHasItsPaletteAndNeverAThumbnail) {
    FakeHost host;
    PDEColorSpace indexed = host.addColorSpace({.name = "Indexed",
                                                .components = 1,
                                                .base = "DeviceRGB",
                                                .baseComponents = 3,
                                                .hival = 1,
                                                .table = {255, 0, 0, 0, 0, 255}});
    // Two pixels with indices 0 and 1, so both palette entries, red and blue, are used.
    PageImage image = fakePageImage(host, indexed, 2, 1, 8, {0, 1});
    const Written out = writePsd(image, kSaveThumbnail);
    ASSERT_EQ(out.result, kSaveWritten);
    const auto& b = out.bytes;
    EXPECT_EQ(be16(b, 12), 1u);
    EXPECT_EQ(be16(b, 24), kPsdIndexed);
    ASSERT_EQ(be32(b, 26), 768u);
    // The palette is planar: 256 reds, then 256 greens, then 256 blues. Entry i therefore has its
    // blue at 512 + i, and the entries above hival stay zero.
    std::vector<std::uint8_t> palette(768, 0);
    palette[0] = 255;        // red 0
    palette[512 + 1] = 255;  // blue 1
    EXPECT_EQ(slice(b, 30, 768), palette);
    // A length of 28 leaves room for the resolution resource alone, although kSaveThumbnail was
    // passed.
    EXPECT_EQ(be32(b, 30 + 768), 28u);
    EXPECT_EQ(dataStart(b), 30u + 768 + 4 + 28 + 4 + 2);
    EXPECT_EQ(slice(b, dataStart(b), b.size() - dataStart(b)), hex("00 01"));
    // Rendering a thumbnail would need the samples a second time, so one request for the data
    // stream shows that the flag was dropped before any such work.
    EXPECT_EQ(host.count("PDEImageGetDataStm"), 1) << "no thumbnail was rendered";
}

TEST(PsdWriter, OneBitGrayIsABitmapWithInvertedRows) {
    FakeHost host;
    PDEColorSpace gray = host.addColorSpace({.name = "DeviceGray", .components = 1});
    // Ten pixels take two bytes a row, the last six bits being padding. The whole bytes are
    // inverted, padding included: FF C0 becomes 00 3F and A5 40 becomes 5A BF.
    PageImage image = fakePageImage(host, gray, 10, 3, 1, {0xFF, 0xC0, 0x00, 0x00, 0xA5, 0x40});
    const Written out = writePsd(image, 0);
    ASSERT_EQ(out.result, kSaveWritten);
    const auto& b = out.bytes;
    EXPECT_EQ(be16(b, 12), 1u);
    EXPECT_EQ(be16(b, 22), 1u);
    EXPECT_EQ(be16(b, 24), kPsdBitmap);
    EXPECT_EQ(slice(b, dataStart(b), b.size() - dataStart(b)), hex("003F FFFF 5ABF"));
}

// One pixel is enough to show the mode chosen for a colour space and the conversion of its
// samples. Channel order across several pixels is left to PlanarChannelsOfATallerImage.
struct PixelCase {
    const char* name;
    FakeColorSpaceSpec space;
    int bpc;
    std::vector<std::uint8_t> data;  // one pixel
    std::uint16_t mode;
    std::vector<std::uint8_t> channels;  // one byte per channel (two at depth 16)
    // Last and defaulted, so that only the 16-bit cases have to name it. It is the depth expected
    // in the file, not the source depth: 2-bit and 4-bit sources are expected as 8.
    std::uint16_t depth = 8;
};

class PsdPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PsdPixels, AreWrittenInTheModesForm) {
    const PixelCase& c = GetParam();
    FakeHost host;
    PageImage image = fakePageImage(host, host.addColorSpace(c.space), 1, 1, c.bpc, c.data);
    const Written out = writePsd(image, 0);
    ASSERT_EQ(out.result, kSaveWritten);
    EXPECT_EQ(be16(out.bytes, 24), c.mode);
    // The channel count comes from the expected bytes: six bytes at depth 16 are 6 / 2 = 3
    // channels.
    EXPECT_EQ(be16(out.bytes, 12), c.channels.size() / (c.depth / 8));
    EXPECT_EQ(be16(out.bytes, 22), c.depth);
    const std::size_t h = dataStart(out.bytes);
    // The comparison runs to the end of the file, so surplus bytes after the last channel fail as
    // well as wrong ones.
    EXPECT_EQ(slice(out.bytes, h, out.bytes.size() - h), c.channels);
}

// Low depths are scaled to the full byte: 0x80 at two bits starts with sample 2, and 2 × 255 / 3 =
// 170 = AA. Ink values are inverted, so tint 200 becomes 55 = 0x37, and at depth 16 the inversion
// covers the whole word: 0001 becomes FFFE. Indexed cases look the index up first and then treat
// the entry as a value of the base, so the CMYK entry 10, 20, 30, 40 becomes F5 EB E1 D7. Gray,
// RGB and Lab values are not inverted.
INSTANTIATE_TEST_SUITE_P(
    Modes, PsdPixels,
    ::testing::Values(
        PixelCase{
            "FourBitGrayIsScaled", {.name = "DeviceGray"}, 4, {0xF0}, kPsdGrayscale, hex("FF")},
        PixelCase{"TwoBitRgbIsScaled",
                  {.name = "DeviceRGB", .components = 3},
                  2,
                  {0x80},
                  kPsdRGB,
                  hex("AA 00 00")},
        PixelCase{"CmykIsInverted",
                  {.name = "DeviceCMYK", .components = 4},
                  8,
                  {0, 0, 0, 255},
                  kPsdCMYK,
                  hex("FF FF FF 00")},
        PixelCase{
            "SeparationIsInverted", {.name = "Separation"}, 8, {255}, kPsdGrayscale, hex("00")},
        PixelCase{"LabIsNotShifted",
                  {.name = "Lab", .components = 3},
                  8,
                  {255, 128, 0},
                  kPsdLab,
                  hex("FF 80 00")},
        PixelCase{"IndexedCmykThroughTheTableInverted",
                  {.name = "Indexed",
                   .base = "DeviceCMYK",
                   .baseComponents = 4,
                   .hival = 1,
                   .table = {0, 0, 0, 0, 10, 20, 30, 40}},
                  8,
                  {1},
                  kPsdCMYK,
                  hex("F5 EB E1 D7")},
        PixelCase{"IndexedLabThroughTheTable",
                  {.name = "Indexed",
                   .base = "Lab",
                   .baseComponents = 3,
                   .hival = 0,
                   .table = {200, 128, 0}},
                  8,
                  {0},
                  kPsdLab,
                  hex("C8 80 00")},
        PixelCase{"SixteenBitRgbKeepsBothBytes",
                  {.name = "DeviceRGB", .components = 3},
                  16,
                  {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00},
                  kPsdRGB,
                  hex("12 34 AB CD FF 00"),
                  16},
        PixelCase{"SixteenBitCmykIsInvertedOverSixteenBits",
                  {.name = "DeviceCMYK", .components = 4},
                  16,
                  {0x00, 0x01, 0xFF, 0xFF, 0x12, 0x34, 0x80, 0x00},
                  kPsdCMYK,
                  hex("FF FE 00 00 ED CB 7F FF"),
                  16},
        PixelCase{"SixteenBitSeparationIsInverted",
                  {.name = "Separation"},
                  16,
                  {0xFF, 0x00},
                  kPsdGrayscale,
                  hex("00 FF"),
                  16},
        PixelCase{"DeviceNIsMultichannelInkCoverage",
                  {.name = "DeviceN", .components = 2},
                  8,
                  {0, 255},
                  kPsdMultichannel,
                  hex("FF 00")},
        PixelCase{"OneInkDeviceNIsInvertedGray",
                  {.name = "DeviceN", .components = 1},
                  8,
                  {0},
                  kPsdGrayscale,
                  hex("FF")},
        PixelCase{"IndexedOverIccGrayThroughTheTable",
                  {.name = "Indexed",
                   .base = "ICCBased",
                   .baseComponents = 1,
                   .hival = 1,
                   .table = {0, 99}},
                  8,
                  {1},
                  kPsdGrayscale,
                  hex("63")},
        PixelCase{"IndexedOverFiveChannelIccIsMultichannel",
                  {.name = "Indexed",
                   .base = "ICCBased",
                   .baseComponents = 5,
                   .hival = 0,
                   .table = {0, 1, 2, 3, 255}},
                  8,
                  {0},
                  kPsdMultichannel,
                  hex("FF FE FD FC 00")},
        PixelCase{"IndexedOverDeviceGrayThroughTheTable",
                  {.name = "Indexed",
                   .base = "DeviceGray",
                   .baseComponents = 1,
                   .hival = 1,
                   .table = {0, 99}},
                  8,
                  {1},
                  kPsdGrayscale,
                  hex("63")},
        PixelCase{"IndexedOverCalGrayThroughTheTable",
                  {.name = "Indexed",
                   .base = "CalGray",
                   .baseComponents = 1,
                   .hival = 2,
                   .table = {0, 0, 77}},
                  4,
                  {0x20},  // index 2
                  kPsdGrayscale,
                  hex("4D")},
        PixelCase{"IndexedOverSeparationTintsInverted",
                  {.name = "Indexed",
                   .base = "Separation",
                   .baseComponents = 1,
                   .hival = 1,
                   .table = {0, 200}},
                  8,
                  {1},
                  kPsdGrayscale,
                  hex("37")},
        PixelCase{"IndexedOverDeviceNInksInverted",
                  {.name = "Indexed",
                   .base = "DeviceN",
                   .baseComponents = 2,
                   .hival = 1,
                   .table = {0, 0, 0, 255}},
                  8,
                  {1},
                  kPsdMultichannel,
                  hex("FF 00")}),
    [](const auto& info) { return std::string(info.param.name); });

// Unequal width and height and a different value for every sample make swapped sides, rows or
// channels show up. The largest value is 53, so nothing wraps in a byte.
TEST(PsdWriter, PlanarChannelsOfATallerImage) {
    FakeHost host;
    PDEColorSpace cmyk = host.addColorSpace({.name = "DeviceCMYK", .components = 4});
    // 2 × 3 pixels; pixel value v in every channel c is 10 × pixel + c.
    std::vector<std::uint8_t> data;
    for (int p = 0; p < 6; ++p) {
        for (int c = 0; c < 4; ++c)
            data.push_back(static_cast<std::uint8_t>(10 * p + c));
    }
    PageImage image = fakePageImage(host, cmyk, 2, 3, 8, data);
    const Written out = writePsd(image, 0);
    ASSERT_EQ(out.result, kSaveWritten);
    const std::size_t h = dataStart(out.bytes);
    // Six pixels in four channels, one byte each. This is an ASSERT because the loop below indexes
    // the bytes directly.
    ASSERT_EQ(out.bytes.size(), h + 24);
    for (int c = 0; c < 4; ++c) {
        for (int p = 0; p < 6; ++p) {
            // Channel c occupies six consecutive bytes from h + c * 6. Pixel 3 of channel 2 holds
            // 32, so offset 15 must contain 255 - 32 = 223.
            EXPECT_EQ(out.bytes[h + c * 6 + p], 255 - (10 * p + c)) << "channel " << c;
        }
    }
}

TEST(PsdWriter, MoreThanThirtyThousandPixelsASideIsRefused) {
    FakeHost host;
    PDEColorSpace gray = host.addColorSpace({.name = "DeviceGray", .components = 1});
    PageImage image = fakePageImage(host, gray, 30001, 1, 8, std::vector<std::uint8_t>(30001));
    ScratchDir dir;
    EXPECT_EQ(saveAsPsd(image, dir.file("wide.psd"), 0), kSaveImageTooLarge);
    // The refusal must leave no file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(dir.file("wide.psd")));
    // The limit is inclusive: 30000 pixels are still written, which catches an off-by-one in the
    // comparison.
    PageImage fits = fakePageImage(host, gray, 30000, 1, 8, std::vector<std::uint8_t>(30000));
    EXPECT_EQ(saveAsPsd(fits, dir.file("fits.psd"), 0), kSaveWritten);
}

TEST(PsdWriter, FolderThatDoesNotExistGivesInvalidHandleAndNoFile) {
    FakeHost host;
    PDEColorSpace rgb = host.addColorSpace({.name = "DeviceRGB", .components = 3});
    PageImage image = fakePageImage(host, rgb, 2, 2, 8, kRgb2x2);
    ScratchDir dir;
    const std::string path = dir.file("missing/out.psd");
    // Compared with the bare number 6, the invalid-handle result of the test's name, so the value
    // itself is pinned here.
    EXPECT_EQ(saveAsPsd(image, path, 0), 6);
    EXPECT_FALSE(std::filesystem::exists(path));
    // A failed save must still release whatever image streams it opened on the host.
    EXPECT_EQ(host.openStreams(), 0);
}
