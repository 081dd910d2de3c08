// Gathering a page's images and reading their attributes and effective resolution.
#include <gtest/gtest.h>

#include "plugin/images/ImageList.h"
#include "plugin/images/PageImage.h"
#include "tests/support/FakeHost.h"

namespace {

// Passes no options, so these tests cover the default behaviour, in which forms are not entered.
std::vector<PDEElement> collect(PDEContent content) {
    ImageList list;
    collectPageImages(content, list);
    std::vector<PDEElement> elements;
    for (std::size_t i = 0; i < list.size(); ++i) {
        elements.push_back(list[i]);
    }
    return elements;
}

PDEImage anImage(FakeHost& host) {
    // No matrix or colour space is needed, because these tests compare only element handles and
    // their order.
    return host.addImage({.attrs = fakeImageAttrs(1, 1, 8)});
}

TEST(CollectPageImages, APageWithoutImagesGivesAnEmptyList) {
    FakeHost host;
    EXPECT_TRUE(collect(host.addContent({})).empty());
    EXPECT_TRUE(collect(host.addContent({host.addOther(kPDEText), host.addOther(kPDEPath),
                                         host.addOther(kPDEShading)}))
                    .empty());
}

TEST(CollectPageImages, EntersNestedContainersInDrawingOrder) {
    FakeHost host;
    PDEImage a = anImage(host), b = anImage(host), c = anImage(host), d = anImage(host);
    PDEContent innermost = host.addContent({c});
    PDEContent inner = host.addContent({b, host.addContainer(innermost), host.addOther(kPDEPath)});
    PDEContent page =
        host.addContent({a, host.addContainer(inner), host.addContainer(host.addContent({})), d});
    // The walk goes depth first: a, then b and c from the nested containers, then d. The path and
    // the empty container add nothing, and they do not end the walk early.
    EXPECT_EQ(collect(page), (std::vector<PDEElement>{a, b, c, d}));
}

TEST(CollectPageImages, DoesNotEnterForms) {
    FakeHost host;
    PDEContent page = host.addContent({host.addOther(kPDEForm)});
    EXPECT_TRUE(collect(page).empty());
    // A form is not mistaken for a container either, so its content is never requested through the
    // container call.
    EXPECT_FALSE(host.called("PDEContainerGetContent"));
}

TEST(CollectPageImages, AppendsToWhatTheListHolds) {
    FakeHost host;
    PDEImage a = anImage(host), b = anImage(host);
    ImageList list;
    // collectPageImages does not clear the list, so a caller that wants one page alone must start
    // with an empty one.
    collectPageImages(host.addContent({a}), list);
    collectPageImages(host.addContent({b}), list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], b);
}

struct PlacedCase {
    ASFixedMatrix matrix;
    double width;
    double height;
};

class PlacedSizeOf : public ::testing::TestWithParam<PlacedCase> {};

// The width is the length of the vector (a, b) and the height that of (c, d); the translation
// plays no part. For the skewed case, (3, 4) gives 5 and (-8, 6) gives 10. Using lengths also
// keeps both sizes positive when the image is flipped.
TEST_P(PlacedSizeOf, IsTheLengthOfTheUnitSquaresSides) {
    const PlacedSize size = placedSize(GetParam().matrix);
    // The matrix is fixed point and the result floating point, so the comparison allows a small
    // tolerance.
    EXPECT_NEAR(size.width, GetParam().width, 1e-4);
    EXPECT_NEAR(size.height, GetParam().height, 1e-4);
}

constexpr ASFixed F = kASFixedOne;
INSTANTIATE_TEST_SUITE_P(
    Matrices, PlacedSizeOf,
    ::testing::Values(PlacedCase{{72 * F, 0, 0, 36 * F, 0, 0}, 72, 36},
                      PlacedCase{{0, 72 * F, -72 * F, 0, 500 * F, 9 * F}, 72, 72},  // rotated
                      PlacedCase{{3 * F, 4 * F, -8 * F, 6 * F, 0, 0}, 5, 10},       // skewed
                      PlacedCase{{-72 * F, 0, 0, -36 * F, 0, 0}, 72, 36},           // flipped
                      PlacedCase{{0, 0, 0, 0, 0, 0}, 0, 0}));

struct SnapCase {
    double value;
    std::int32_t snapped;
};

class Snap : public ::testing::TestWithParam<SnapCase> {};

// A value close to a common resolution becomes that resolution, and other values lose their
// fraction: 71 and 73 give 72, but 73.4 gives 73. The distance allowed is not the same everywhere:
// 151.9 still becomes 150 from 1.9 away, while 98.6 is 1.4 from 100 and gives 98. Values under 2
// give 0, and a huge value is held at the largest 32-bit integer instead of overflowing in the
// conversion.
TEST_P(Snap, RoundsToCommonResolutions) {
    EXPECT_EQ(snapResolution(GetParam().value), GetParam().snapped) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Values, Snap,
                         ::testing::Values(SnapCase{71.5, 72}, SnapCase{71, 72}, SnapCase{73, 72},
                                           SnapCase{73.4, 73}, SnapCase{95, 96}, SnapCase{96.9, 96},
                                           SnapCase{98.6, 98}, SnapCase{99.4, 100},
                                           SnapCase{149.1, 150}, SnapCase{151.9, 150},
                                           SnapCase{152.3, 152}, SnapCase{300.2, 300},
                                           SnapCase{308.57, 308}, SnapCase{1.5, 0}, SnapCase{0, 0},
                                           SnapCase{9.5, 10}, SnapCase{1e30, 2147483647}));

struct ResolutionCase {
    int width, height;
    ASFixedMatrix matrix;
    std::int32_t x, y;
};

class Resolution : public ::testing::TestWithParam<ResolutionCase> {};

// Resolution is pixels times 72 divided by the placed size in points, worked out per axis and then
// snapped. For example, 150 pixels over 36 points give 150 * 72 / 36 = 300, and over 35 points
// 308.57, reported as 308. When the two axes come out within 3 of each other they share one value,
// so 73.46 and 72 are both reported as 73.
TEST_P(Resolution, FollowsThePlacement) {
    FakeHost host;
    const ResolutionCase& c = GetParam();
    PDEColorSpace gray = host.addColorSpace({"DeviceGray", 1});
    PDEImage element = host.addImage(
        {.attrs = fakeImageAttrs(c.width, c.height, 8), .matrix = c.matrix, .colorSpace = gray});
    PageImage image;
    ASSERT_TRUE(image.readAttributes(element));
    EXPECT_EQ(image.xResolution, c.x);
    EXPECT_EQ(image.yResolution, c.y);
}

// The last case has the smallest positive fixed-point width, 1/65536 point, under the largest
// pixel count, so its horizontal result must be held at the 32-bit maximum. Its vertical axis is
// ordinary: 1 pixel over 1 point is 72. The case before it shows that a zero length on one axis
// leaves the other axis unaffected.
INSTANTIATE_TEST_SUITE_P(
    Placements, Resolution,
    ::testing::Values(
        ResolutionCase{300, 150, fakeScaleMatrix(72, 36), 300, 300},
        ResolutionCase{300, 150, fakeScaleMatrix(72, 35), 300, 308},  // 308.57: more than 3 off
        ResolutionCase{200, 100, fakeScaleMatrix(200, 100), 72, 72},
        ResolutionCase{200, 100, fakeScaleMatrix(196, 100), 73, 73},  // 73.46 and 72: within 3
        ResolutionCase{72, 72, {0, 72 * F, -72 * F, 0, 0, 0}, 72, 72},
        ResolutionCase{2, 2, fakeScaleMatrix(144, 144), 0, 0},  // below 2 ppi
        // a degenerate placement has no resolution; it is reported as 72
        ResolutionCase{300, 150, {0, 0, 0, 0, 0, 0}, 72, 72},
        ResolutionCase{300, 150, {72 * F, 0, 0, 0, 0, 0}, 300, 72},
        ResolutionCase{0x7fffffff, 1, {1, 0, 0, F, 0, 0}, 2147483647, 72}));

TEST(ReadAttributes, ClassifiesTheImagesColourSpace) {
    FakeHost host;
    PDEColorSpace cmyk = host.addColorSpace({"DeviceCMYK", 4});
    PDEImage element = host.addImage(
        {.attrs = fakeImageAttrs(5, 3, 8), .matrix = fakeScaleMatrix(5, 3), .colorSpace = cmyk});
    PageImage image;
    ASSERT_TRUE(image.readAttributes(element));
    EXPECT_EQ(image.element, element);
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.bitsPerComponent, 8);
    EXPECT_EQ(image.colorSpaceInfo.kind, ColorKind::DeviceCMYK);
    // The host's handle is kept beside the classified kind.
    EXPECT_EQ(image.colorSpaceInfo.colorSpace, cmyk);
    EXPECT_EQ(image.invertedComponents, 0u);
}

TEST(ReadAttributes, AnInlineImageReturnsFalseWithItsSize) {
    FakeHost host;
    // The last argument holds the flags. Zero leaves out kPDEImageExternal, which makes the image
    // inline.
    PDEImage element = host.addImage({.attrs = fakeImageAttrs(7, 9, 1, 0)});
    PageImage image;
    EXPECT_FALSE(image.readAttributes(element));
    // Size and depth are filled in before the early return, so a caller can still report them for
    // a skipped image. Colour space and placement are not read.
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.height, 9);
    EXPECT_EQ(image.bitsPerComponent, 1);
    EXPECT_EQ(image.colorSpaceInfo.kind, ColorKind::Unknown);
    EXPECT_FALSE(host.called("PDEElementGetMatrix"));
}

TEST(ReadAttributes, AStencilMaskIsGrayWithoutAColourSpace) {
    FakeHost host;
    // A mask has no colour space of its own; the mask flag alone decides that it is gray, and the
    // host is not asked.
    PDEImage element =
        host.addImage({.attrs = fakeImageAttrs(300, 150, 1, kPDEImageExternal | kPDEImageIsMask),
                       .matrix = fakeScaleMatrix(72, 36)});
    PageImage image;
    ASSERT_TRUE(image.readAttributes(element));
    EXPECT_EQ(image.colorSpaceInfo.kind, ColorKind::DeviceGray);
    EXPECT_EQ(image.colorSpaceInfo.colorSpace, nullptr);
    EXPECT_EQ(image.xResolution, 300);
    EXPECT_FALSE(host.called("PDEImageGetColorSpace"));
    // Clearing the record here shows that componentCount() answers from what readAttributes
    // stored, without another host call.
    host.clearCalls();
    EXPECT_EQ(image.componentCount(), 1);
    EXPECT_TRUE(host.calls().empty());
}

TEST(ReadAttributes, AMissingColourSpaceIsUnknown) {
    FakeHost host;
    PDEImage element = host.addImage({.attrs = fakeImageAttrs(2, 2, 8)});
    PageImage image;
    // A missing colour space is not a failure: readAttributes still returns true, so callers must
    // be ready for a component count of 0.
    ASSERT_TRUE(image.readAttributes(element));
    EXPECT_EQ(image.colorSpaceInfo.kind, ColorKind::Unknown);
    EXPECT_EQ(image.componentCount(), 0);
}

struct DecodeCase {
    const char* space;
    int components;
    int bits;
    std::vector<std::pair<double, double>> decode;
    // Bit i stands for component i, so 0b10 means that only the second component is inverted.
    std::uint32_t inverted;
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, MarksInvertedComponents) {
    FakeHost host;
    const DecodeCase& c = GetParam();
    PDEImageAttrs attrs = fakeImageAttrs(4, 4, c.bits);
    // Components not listed in the case keep the decode values that fakeImageAttrs gave them.
    for (std::size_t i = 0; i < c.decode.size(); ++i) {
        setFakeDecode(attrs, static_cast<int>(i), c.decode[i].first, c.decode[i].second);
    }
    PDEImage element = host.addImage(
        {.attrs = attrs,
         .colorSpace = host.addColorSpace({c.space, c.components, "DeviceRGB", 3, 15, {}})});
    PageImage image;
    ASSERT_TRUE(image.readAttributes(element));
    EXPECT_EQ(image.invertedComponents, c.inverted);
}

// Only an exact reversal of the full range sets a bit. For Indexed that range runs to 2^bits - 1:
// at 4 bits {15, 0} counts and {1, 0} does not, while at 1 bit {1, 0} is the full reversal. A
// partial range such as {0.5, 0} runs backwards but leaves the component unmarked.
INSTANTIATE_TEST_SUITE_P(
    Arrays, Decode,
    ::testing::Values(DecodeCase{"DeviceGray", 1, 1, {{1, 0}}, 0b1},
                      DecodeCase{"DeviceGray", 1, 8, {{0, 1}}, 0},
                      DecodeCase{"DeviceCMYK", 4, 8, {{1, 0}, {1, 0}, {1, 0}, {1, 0}}, 0b1111},
                      DecodeCase{"DeviceRGB", 3, 8, {{0, 1}, {1, 0}, {0, 1}}, 0b10},
                      DecodeCase{"DeviceRGB", 3, 8, {{0.5, 0}, {1, 0.5}, {0, 0}}, 0},  // raw
                      DecodeCase{"Lab", 3, 8, {{1, 0}, {0, 1}, {0, 1}}, 0b1},
                      DecodeCase{"Indexed", 1, 4, {{15, 0}}, 0b1},
                      DecodeCase{"Indexed", 1, 4, {{1, 0}}, 0},
                      DecodeCase{"Indexed", 1, 1, {{1, 0}}, 0b1}));

TEST(ReadAttributes, HostFailuresPropagate) {
    FakeHost host;
    PDEImage element = host.addImage({.attrs = fakeImageAttrs(2, 2, 8)});
    // readAttributes does not turn a host error into false. False means an image that was skipped,
    // so callers have to handle the exception separately.
    host.failOn("PDEElementGetMatrix");
    PageImage image;
    EXPECT_THROW(image.readAttributes(element), ASException);
}

}  // namespace
