/*
 * Checks that thumbnailSize fits an image into 72 × 36 with its aspect ratio kept, enlarging small
 * images too.
 */
#include "plugin/render/ThumbnailSize.h"

#include <gtest/gtest.h>

#include "tests/support/FakeHost.h"

namespace {

struct SizeCase {
    int width, height;
    int thumbWidth, thumbHeight;
};

class Size : public ::testing::TestWithParam<SizeCase> {};

TEST_P(Size, KeepsTheAspectRatio) {
    FakeHost host;
    PageImage image;
    image.width = GetParam().width;
    image.height = GetParam().height;
    const ThumbnailSize size = thumbnailSize(image);
    EXPECT_EQ(size.width, GetParam().thumbWidth);
    EXPECT_EQ(size.height, GetParam().thumbHeight);
}

// Fractions are dropped: 10 × 105 gives 36 × 10 / 105 = 3.4, so 3, and 199 × 100 gives 71.6, so
// 71. A side that would vanish stays 1, and a zero or negative side gives 0 × 0. The two-billion
// case needs products beyond 32 bits.
INSTANTIATE_TEST_SUITE_P(Images, Size,
                         ::testing::Values(SizeCase{10, 105, 3, 36}, SizeCase{1, 20, 1, 36},
                                           SizeCase{200, 100, 72, 36}, SizeCase{199, 100, 71, 36},
                                           SizeCase{300, 100, 72, 24}, SizeCase{100000, 1, 72, 1},
                                           SizeCase{1, 100000, 1, 36}, SizeCase{36, 36, 36, 36},
                                           SizeCase{0, 10, 0, 0}, SizeCase{10, 0, 0, 0},
                                           SizeCase{-5, 10, 0, 0},
                                           SizeCase{2000000000, 1999999999, 36, 36}));

}  // namespace
