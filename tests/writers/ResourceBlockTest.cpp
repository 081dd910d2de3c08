// The Photoshop resources the writers embed.
#include "plugin/writers/ResourceBlock.h"

#include <gtest/gtest.h>

#include "tests/writers/Hex.h"
#include "tests/writers/WriterTestSupport.h"

using namespace writertest;

struct SizeCase {
    std::uint32_t width, height, thumbWidth, thumbHeight;
};

class ThumbnailSizes : public ::testing::TestWithParam<SizeCase> {};

// The longer side becomes 112 and the other keeps the proportion: 1000 × 500 gives 500 * 112 /
// 1000 = 56. Small images are enlarged by the same rule, and a side that would round down to 0 is
// held at 1.
TEST_P(ThumbnailSizes, HaveTheLongerSide112) {
    const SizeCase& c = GetParam();
    const ThumbnailSize size = thumbnailResourceSize(c.width, c.height);
    EXPECT_EQ(size.width, c.thumbWidth);
    EXPECT_EQ(size.height, c.thumbHeight);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ThumbnailSizes,
                         ::testing::Values(SizeCase{1000, 500, 112, 56},  // wide
                                           SizeCase{500, 1000, 56, 112},  // tall
                                           SizeCase{300, 300, 112, 112},  // square
                                           SizeCase{1, 10000, 1, 112},    // width 0 raised to 1
                                           SizeCase{10000, 1, 112, 1},    // height 0 raised to 1
                                           SizeCase{2, 2, 112, 112}));    // enlarged

TEST(ResourceBlock, ResolutionResourceBytes) {
    FakeHost host;  // a PageImage's colour-space record asks the host for its atoms
    PageImage image;
    image.xResolution = 72;
    image.yResolution = 72;
    EXPECT_EQ(buildResolutionResource(image).bytes, hex("3842494D 03ED 0000 00000010"
                                                        "0048 0000 0001 0002 0048 0000 0001 0002"));
    image.xResolution = 300;
    // 0x10096 is 65686 and does not fit the 16-bit whole part of the field, so 0x96 = 150 remains.
    // The x value sits at offset 12, right after the resource header, and the y value 8 bytes
    // later.
    image.yResolution = 0x10096;  // only the low 16 bits are kept
    const ResourceBlock block = buildResolutionResource(image);
    EXPECT_EQ(be16(block.bytes, 12), 300u);
    EXPECT_EQ(be16(block.bytes, 20), 0x96u);
}

// A single flat colour stays the same however the reduction samples the pixels, so the exact bytes
// can be checked.
TEST(ResourceBlock, ThumbnailOfAWideImageIsBlueGreenRed) {
    FakeHost host;
    PDEColorSpace rgb = host.addColorSpace({.name = "DeviceRGB", .components = 3});
    // 1000 × 500 pure red.
    std::vector<std::uint8_t> red;
    for (int i = 0; i < 1000 * 500; ++i) {
        red.insert(red.end(), {255, 0, 0});
    }
    PageImage image = fakePageImage(host, rgb, 1000, 500, 8, red);
    const ResourceBlock block = buildThumbnailResource(image);
    // 112 × 56 pixels of 3 bytes are 18816 bytes, the 0x4980 that appears twice in the header
    // below.
    const std::uint32_t p = 112 * 56 * 3;
    ASSERT_EQ(block.length(), p + 40);
    EXPECT_EQ(slice(block.bytes, 0, 8), hex("3842494D 0409 0000"));
    EXPECT_EQ(be32(block.bytes, 8), p + 28);
    // After the leading zero field come width 0x70 = 112, height 0x38 = 56 and 0x150 = 336 bytes
    // per row, then the pixel size twice, 24 bits and one plane.
    EXPECT_EQ(slice(block.bytes, 12, 28), hex("00000000 00000070 00000038 00000150"
                                              "00004980 00004980 0018 0001"));
    for (std::size_t i = 40; i < block.bytes.size(); i += 3) {
        ASSERT_EQ(slice(block.bytes, i, 3), hex("0000FF")) << "at " << i;
    }
    EXPECT_EQ(host.openStreams(), 0);
}
