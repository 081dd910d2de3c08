// Sizes that an image's numbers claim: the writers size their buffers from what the image
// needs, and refuse what neither the format nor a row buffer can hold before they read or
// allocate anything.
#include <gtest/gtest.h>

#include <filesystem>

#include "plugin/writers/PsdWriter.h"
#include "plugin/writers/TiffDirectory.h"
#include "plugin/writers/TiffWriter.h"
#include "tests/writers/AllocationProbe.h"
#include "tests/writers/WriterTestSupport.h"

using namespace writertest;

namespace {

using Writer = SaveResult (*)(PageImage&, std::string, SaveFlags);

struct ClaimCase {
    const char* name;
    FakeColorSpaceSpec space;
    int width;
    int height;
    int bpc;
    std::uint32_t dataLength;  // what the host reports; the stream itself holds nothing
    SaveResult tiff;
    SaveResult psd;
};

void PrintTo(const ClaimCase& c, std::ostream* os) {
    *os << c.name;
}

// An image whose attributes claim the case's size, placed on a one-inch square.
PageImage claimedImage(FakeHost& host, const ClaimCase& c) {
    PDEImage element = host.addImage({.attrs = fakeImageAttrs(c.width, c.height, c.bpc),
                                      .matrix = fakeScaleMatrix(72, 72),
                                      .colorSpace = host.addColorSpace(c.space),
                                      .data = {},
                                      .dataLength = c.dataLength});
    PageImage image;
    image.readAttributes(element);
    return image;
}

class ClaimedSizes : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(ClaimedSizes, AreRefusedBeforeAnythingIsReadOrWritten) {
    const ClaimCase& c = GetParam();
    for (const auto& [writer, expected] :
         {std::pair<Writer, SaveResult>{&saveAsTiff, c.tiff}, {&saveAsPsd, c.psd}}) {
        FakeHost host;
        PageImage image = claimedImage(host, c);
        ScratchDir dir;
        AllocationProbe probe;
        EXPECT_EQ(writer(image, dir.file("out"), kSaveThumbnail), expected);
        EXPECT_LT(probe.largest(), std::size_t{1} << 20);
        EXPECT_FALSE(host.called("PDEImageGetDataStm"));
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Claims, ClaimedSizes,
    ::testing::Values(
        // 256 MiB of packed rows, once sized as 4 × width = 8 GiB.
        ClaimCase{"OneBitRowOfTwoBillionPixels",
                  {.name = "DeviceGray"},
                  2147483647,
                  1,
                  1,
                  268435456,
                  kSaveImageTooLarge,
                  kSaveImageTooLarge},
        // A stream claiming 4 GiB for one short row.
        ClaimCase{"DataLengthFarPastTheRow",
                  {.name = "DeviceGray"},
                  2,
                  1,
                  8,
                  0xFFFFFFFF,
                  kSaveImageTooLarge,
                  kSaveImageTooLarge},
        // SamplesPerPixel is a SHORT: 65537 once became 1. PSD holds 56 channels.
        ClaimCase{"MoreSamplesThanTiffCanCount",
                  {.name = "DeviceN", .components = 65537},
                  2,
                  2,
                  8,
                  2 * 2 * 65537,
                  kSaveImageTooLarge,
                  kSaveImageTooLarge},
        // Petabytes of data in one row.
        ClaimCase{"RowOfPetabytes",
                  {.name = "DeviceN", .components = 60000},
                  2147483647,
                  1,
                  16,
                  0xFFFFFFFF,
                  kSaveImageTooLarge,
                  kSaveImageTooLarge},
        ClaimCase{"IndexedBaseOfTwoBillionComponents",
                  {.name = "Indexed",
                   .components = 1,
                   .base = "DeviceN",
                   .baseComponents = 2147483647,
                   .hival = 255},
                  2,
                  2,
                  8,
                  4,
                  kSaveImageUnreadable,
                  kSaveImageUnreadable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageSizeLimits, TheMostSamplesATiffCanCountAreWritten) {
    FakeHost host;
    PDEColorSpace deviceN = host.addColorSpace({.name = "DeviceN", .components = 65535});
    PageImage image = fakePageImage(host, deviceN, 1, 1, 8, std::vector<std::uint8_t>(65535, 9));
    ScratchDir dir;
    ASSERT_EQ(saveAsTiff(image, dir.file("inks.tif"), 0), kSaveWritten);
    const std::vector<std::uint8_t> file = readFile(dir.file("inks.tif"));
    const std::uint32_t entries = be16(file, 8);
    for (std::uint32_t i = 0; i < entries; ++i) {
        if (be16(file, 10 + 12 * i) == kTagSamplesPerPixel) {
            EXPECT_EQ(be16(file, 10 + 12 * i + 8), 65535u);
        }
    }
}

// A wide one-bit image needs one packed row, not four bytes a pixel.
TEST(ImageSizeLimits, RowBuffersFollowTheDepth) {
    constexpr int kWidth = 8'000'000;
    FakeHost host;
    PDEColorSpace gray = host.addColorSpace({.name = "DeviceGray"});
    PageImage image =
        fakePageImage(host, gray, kWidth, 2, 1, std::vector<std::uint8_t>(2 * kWidth / 8, 0xA5));
    ScratchDir dir;
    {
        AllocationProbe probe;
        ASSERT_EQ(saveAsTiff(image, dir.file("wide.tif"), 0), kSaveWritten);
        EXPECT_LE(probe.largest(), std::size_t{kWidth / 8 + 4096});
    }
    // Header, 12 entries, the end of the list, the two resolutions, the samples.
    EXPECT_EQ(std::filesystem::file_size(dir.file("wide.tif")),
              8 + 2 + 12 * 12 + 4 + 16 + 2u * kWidth / 8);
}

}  // namespace
