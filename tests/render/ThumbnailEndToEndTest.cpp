// Thumbnails of images in PDFs built here, read through the real host: every colour family
// comes out as the renderer defines it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "plugin/images/ImageList.h"
#include "plugin/images/PageImage.h"
#include "plugin/render/ColorConvert.h"
#include "plugin/render/Thumbnail.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::Encoding;

// One uniform 4 × 4 image and the colour it must give on both rendering paths: averaged is
// compared with the 2 × 2 thumbnail, replicated with the 8 × 8 one. The two differ only where the
// image is filled with gray instead of rendered.
struct FamilyCase {
    const char* name;
    std::string colorSpace;  // PDF syntax; "ICC3" and the like are made by the test
    int components;
    int bits;
    Bytes pixel;  // one packed pixel, repeated over the image (8 bits) or one packed row
    Rgb averaged;
    Rgb replicated;
    Encoding encoding = Encoding::Flate;
    std::string decode = "";
    bool mask = false;
    int tolerance = 0;  // lossy encodings
};

// Turns the placeholders of a case into references to objects of this PDF. An object is added only
// when its placeholder occurs, so the profile or function belongs to the document that uses it.
std::string resolveSpace(testsupport::PdfBuilder& pdf, const std::string& space) {
    auto replace = [&](std::string s, const std::string& key, const std::string& with) {
        // Each search starts again at the front, so the replacement must not contain the key or
        // the loop would not end. "[/ICCBased ...]" is fine for "ICC3" because the key includes
        // the digit.
        for (auto at = s.find(key); at != std::string::npos; at = s.find(key)) {
            s.replace(at, key.size(), with);
        }
        return s;
    };
    std::string s = space;
    for (int n : {1, 2, 3, 4}) {
        const std::string key = "ICC" + std::to_string(n);
        if (s.find(key) != std::string::npos) {
            s = replace(s, key, "[/ICCBased " + pdf.addIccProfile(n) + "]");
        }
    }
    if (s.find("TINT") != std::string::npos) {
        // An exponential function with N 1 is linear: tint 0 gives no ink and tint 1 gives full
        // black, which matches the white and black expected of the two Separation cases.
        s = replace(
            s, "TINT",
            pdf.add("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>"));
    }
    return s;
}

// A 4 × 4 uniform image placed at 4 × 4 points, rendered at 2 × 2 and at 8 × 8.
void renderUniform(const FamilyCase& c, Bytes& averaged, Bytes& replicated) {
    // Declared before the host so that it is destroyed after it, while the host may still have the
    // file open. The results come back through references because the ASSERT macros need a void
    // function; a failed one leaves them empty, which expectUniform then reports.
    testsupport::TempDir dir;
    testsupport::PdfBuilder pdf;
    testsupport::ImageSpec recipe;
    recipe.width = 4;
    recipe.height = 4;
    recipe.bitsPerComponent = c.bits;
    recipe.components = c.components;
    // An image mask has no colour space in PDF, so the case's string is not even resolved for it.
    recipe.colorSpace = c.mask ? "" : resolveSpace(pdf, c.colorSpace);
    recipe.imageMask = c.mask;
    recipe.decode = c.decode;
    recipe.encoding = c.encoding;
    // PDF rows start on a byte boundary, so below 8 bits the case supplies a complete row, added 4
    // times; otherwise it supplies one pixel, added 16 times. Four RGB pixels of 4 bits make 48
    // bits, the 6 bytes of Rgb4Bit; in Gray1Bit only the high four bits of 0xF0 are pixels.
    const bool wholeRow = c.bits < 8;
    for (int i = 0; i < (wholeRow ? 4 : 16); ++i) {
        recipe.samples.insert(recipe.samples.end(), c.pixel.begin(), c.pixel.end());
    }
    const std::string image = pdf.addImage(recipe);
    // The matrix scales the unit square of the image to 4 points, so 4 pixels cover 4 points: one
    // pixel per point, the 72 per inch checked below.
    pdf.addPage("q 4 0 0 4 10 10 cm /Im0 Do Q", testsupport::resources({{"Im0", image}}));
    pdf.save(dir.file("family.pdf"));

    testsupport::RealHost host(dir.file("family.pdf").string());
    const auto page = host.acquirePage(0);
    ImageList list;
    collectPageImages(page.content, list);
    ASSERT_EQ(list.size(), 1u);
    PageImage pageImage;
    ASSERT_TRUE(pageImage.readAttributes(list[0]));
    EXPECT_EQ(pageImage.xResolution, 72);
    // At 2 × 2 each output pixel averages a block of 2 × 2 samples; at 8 × 8 each sample is
    // repeated in both directions. The same PageImage serves both calls, so the second also shows
    // that an image can be rendered again.
    averaged = renderThumbnail(pageImage, 2, 2);
    replicated = renderThumbnail(pageImage, 8, 8);
}

void expectUniform(const Bytes& pixels, Rgb colour, int tolerance) {
    // Without this check an empty result would pass, as the loop would have nothing to compare.
    ASSERT_FALSE(pixels.empty());
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        // The bytes are promoted to int before the subtraction, so a darker pixel gives a negative
        // difference for abs instead of wrapping round. A tolerance of 0 demands equality.
        ASSERT_LE(std::abs(pixels[i] - colour.r), tolerance) << "pixel " << i / 3;
        ASSERT_LE(std::abs(pixels[i + 1] - colour.g), tolerance) << "pixel " << i / 3;
        ASSERT_LE(std::abs(pixels[i + 2] - colour.b), tolerance) << "pixel " << i / 3;
    }
}

void PrintTo(const FamilyCase& c, std::ostream* os) {
    *os << c.name;
}

class Family : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(Family, RendersAsDefined) {
    Bytes averaged, replicated;
    renderUniform(GetParam(), averaged, replicated);
    expectUniform(averaged, GetParam().averaged, GetParam().tolerance);
    expectUniform(replicated, GetParam().replicated, GetParam().tolerance);
}

// The two fills for images that are not rendered: 200 when the thumbnail is the smaller one, 128
// when it enlarges the image. The different values show which path was taken.
const Rgb kFill200{200, 200, 200};
const Rgb kFill128{128, 128, 128};
// With this Range a sample byte s stands for s - 128 in a and b, so 128 is neutral and 0 is -128.
const std::string kLabSpace =
    "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>]";

// Indexed entries are hexadecimal: index 1 of <102030405060> is 40 50 60, or 64, 80, 96, and index
// 9 is clamped to that same last entry. A 4-bit 8 becomes 8 × 17 = 136, and a 16-bit sample keeps
// its high byte. For the CMYK JPEG, Decode turns 255, 0, 255, 255 into 0, 255, 0, 0, pure magenta.
// The JPEG cases carry a tolerance because the encoding is lossy. The case names become test
// names, so they must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    EveryFamily, Family,
    ::testing::Values(
        FamilyCase{"DeviceGray", "/DeviceGray", 1, 8, {90}, {90, 90, 90}, {90, 90, 90}},
        FamilyCase{"Gray1Bit", "/DeviceGray", 1, 1, {0xF0}, {255, 255, 255}, {255, 255, 255}},
        // a scan whose decode array inverts its samples shows what the page shows
        FamilyCase{"Gray1BitInverted",
                   "/DeviceGray",
                   1,
                   1,
                   {0xF0},
                   {0, 0, 0},
                   {0, 0, 0},
                   Encoding::Flate,
                   "[1 0]"},
        FamilyCase{"CalGray",
                   "[/CalGray << /WhitePoint [0.9505 1 1.089] >>]",
                   1,
                   8,
                   {40},
                   {40, 40, 40},
                   {40, 40, 40}},
        FamilyCase{"DeviceRGB", "/DeviceRGB", 3, 8, {10, 200, 30}, {10, 200, 30}, {10, 200, 30}},
        FamilyCase{"Rgb4Bit",
                   "/DeviceRGB",
                   3,
                   4,
                   {0xF0, 0x8F, 0x08, 0xF0, 0x8F, 0x08},
                   {255, 0, 136},
                   {255, 0, 136}},
        FamilyCase{"Rgb16Bit",
                   "/DeviceRGB",
                   3,
                   16,
                   {0x12, 0x34, 0x80, 0x00, 0xFF, 0xFF},
                   {0x12, 0x80, 0xFF},
                   {0x12, 0x80, 0xFF}},
        FamilyCase{"CalRGB",
                   "[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]",
                   3,
                   8,
                   {1, 2, 3},
                   {1, 2, 3},
                   {1, 2, 3}},
        FamilyCase{"DeviceCMYK", "/DeviceCMYK", 4, 8, {0, 255, 0, 0}, {227, 0, 123}, {227, 0, 123}},
        FamilyCase{
            "CmykHalfBlack", "/DeviceCMYK", 4, 8, {0, 0, 0, 128}, {148, 148, 148}, {148, 148, 148}},
        FamilyCase{"Lab", kLabSpace, 3, 8, {128, 128, 0}, {0, 138, 255}, {0, 138, 255}},
        FamilyCase{"IccGray", "ICC1", 1, 8, {33}, {33, 33, 33}, {33, 33, 33}},
        FamilyCase{"IccRgb", "ICC3", 3, 8, {4, 5, 6}, {4, 5, 6}, {4, 5, 6}},
        FamilyCase{"IccCmyk", "ICC4", 4, 8, {255, 0, 0, 0}, {0, 168, 236}, {0, 168, 236}},
        FamilyCase{"IccTwoComponents", "ICC2", 2, 8, {1, 2}, kFill200, kFill128},
        FamilyCase{"IndexedRgb",
                   "[/Indexed /DeviceRGB 1 <102030405060>]",
                   1,
                   8,
                   {1},
                   {64, 80, 96},
                   {64, 80, 96}},
        FamilyCase{"IndexedBeyondHival",
                   "[/Indexed /DeviceRGB 1 <102030405060>]",
                   1,
                   8,
                   {9},
                   {64, 80, 96},
                   {64, 80, 96}},
        FamilyCase{"IndexedCmyk",
                   "[/Indexed /DeviceCMYK 0 <00FF0000>]",
                   1,
                   8,
                   {0},
                   {227, 0, 123},
                   {227, 0, 123}},
        FamilyCase{"IndexedLab",
                   "[/Indexed " + kLabSpace + " 0 <FF8080>]",
                   1,
                   8,
                   {0},
                   {255, 255, 254},
                   {255, 255, 254}},
        FamilyCase{
            "IndexedIccRgb", "[/Indexed ICC3 0 <0A0B0C>]", 1, 8, {0}, {10, 11, 12}, {10, 11, 12}},
        FamilyCase{"IndexedGray", "[/Indexed /DeviceGray 0 <80>]", 1, 8, {0}, kFill200, kFill128},
        FamilyCase{"Separation",
                   "[/Separation /Spot /DeviceCMYK TINT]",
                   1,
                   8,
                   {0},
                   {255, 255, 255},
                   {255, 255, 255}},
        FamilyCase{"SeparationFullInk",
                   "[/Separation /Spot /DeviceCMYK TINT]",
                   1,
                   8,
                   {255},
                   {0, 0, 0},
                   {0, 0, 0}},
        FamilyCase{
            "DeviceN", "[/DeviceN [/A /B] /DeviceCMYK TINT]", 2, 8, {9, 9}, kFill200, kFill128},
        // a stencil mask paints where its samples are 0: black
        FamilyCase{
            "StencilMask", "", 1, 1, {0x00}, {0, 0, 0}, {0, 0, 0}, Encoding::Flate, "", true},
        FamilyCase{"StencilMaskInverted",
                   "",
                   1,
                   1,
                   {0xF0},
                   {0, 0, 0},
                   {0, 0, 0},
                   Encoding::Flate,
                   "[1 0]",
                   true},
        // a CMYK JPEG as Photoshop writes it: inverted samples with Decode [1 0 1 0 1 0 1 0]
        FamilyCase{"CmykJpegInverted",
                   "/DeviceCMYK",
                   4,
                   8,
                   {255, 0, 255, 255},
                   {227, 0, 123},
                   {227, 0, 123},
                   Encoding::DCT,
                   "[1 0 1 0 1 0 1 0]",
                   false,
                   4},
        FamilyCase{"RgbJpeg",
                   "/DeviceRGB",
                   3,
                   8,
                   {200, 100, 50},
                   {200, 100, 50},
                   {200, 100, 50},
                   Encoding::DCT,
                   "",
                   false,
                   3}),
    [](const auto& info) { return std::string(info.param.name); });

// Uniform images cannot reveal a flipped or mirrored result, so this one has four different
// pixels: red and green above, blue and near-black below.
TEST(ThumbnailEndToEnd, RowsComeTopToBottomAndPixelsLeftToRight) {
    testsupport::TempDir dir;
    testsupport::PdfBuilder pdf;
    testsupport::ImageSpec recipe;
    recipe.width = 2;
    recipe.height = 2;
    recipe.colorSpace = "/DeviceRGB";
    recipe.components = 3;
    recipe.samples = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    recipe.encoding = Encoding::FlatePng;
    const std::string image = pdf.addImage(recipe);
    // Two pixels over 144 points, which is 2 inches, give the 1 pixel per inch that the resolution
    // check relies on.
    pdf.addPage("q 144 0 0 144 0 0 cm /Im0 Do Q", testsupport::resources({{"Im0", image}}));
    pdf.save(dir.file("order.pdf"));

    testsupport::RealHost host(dir.file("order.pdf").string());
    ImageList list;
    collectPageImages(host.acquirePage(0).content, list);
    ASSERT_EQ(list.size(), 1u);
    PageImage pageImage;
    ASSERT_TRUE(pageImage.readAttributes(list[0]));
    EXPECT_EQ(pageImage.xResolution, 0);  // 1 ppi snaps to 0
    // At the image's own size each average covers a single sample, so the samples must come back
    // unchanged.
    EXPECT_EQ(renderThumbnail(pageImage, 2, 2), recipe.samples);
    // Doubling repeats each pixel twice across and each row twice down. A row of 4 pixels is 12
    // bytes, so bytes 0 to 11 and 12 to 23 must both be red, red, green, green, and the last 3
    // bytes are the bottom right pixel.
    const Bytes big = renderThumbnail(pageImage, 4, 4);
    const Bytes firstRow{255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0};
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 12), firstRow);
    EXPECT_EQ(Bytes(big.begin() + 12, big.begin() + 24), firstRow);
    EXPECT_EQ(Bytes(big.end() - 3, big.end()), (Bytes{9, 9, 9}));
}

}  // namespace

namespace {

// A CMYK JPEG written by Photoshop stores inverted samples and says so with Decode
// [1 0 1 0 1 0 1 0]. The ink values the page shows (as MuPDF draws the page in CMYK at one
// device pixel per image pixel) are black, cyan + yellow, magenta + yellow, cyan + magenta.
TEST(ThumbnailEndToEnd, ACmykJpegGivesTheInkValuesThePageShows) {
    // Unlike the tests above, this one depends on an existing file at an absolute path and fails
    // where that is absent.
    const char* corpus = "/work/shared/corpus/pike_cmyk-jpeg.pdf";
    testsupport::RealHost host(corpus);
    ImageList list;
    collectPageImages(host.acquirePage(0).content, list);
    ASSERT_EQ(list.size(), 1u);
    PageImage image;
    ASSERT_TRUE(image.readAttributes(list[0]));
    // One bit for each component: all four inks are stored inverted.
    EXPECT_EQ(image.invertedComponents, 0b1111u);

    // Four CMYK pixels of four bytes, in the order given above; the first, 0, 12, 0, 254, is
    // almost pure black ink.
    const Bytes page{0, 12, 0, 254, 255, 0, 243, 3, 10, 241, 251, 2, 255, 255, 8, 0};
    Bytes samples;
    // The rows come from one open stream in order, top to bottom, so the calls must run open,
    // readRow for each row, close. What readRow delivers is compared with ink values directly, so
    // the inversion has to be undone by then.
    image.openDataStream();
    Bytes row(image.rowByteCount());
    for (int y = 0; y < image.height; ++y) {
        image.readRow(row.data(), static_cast<std::uint32_t>(row.size()));
        samples.insert(samples.end(), row.begin(), row.end());
    }
    image.closeDataStream();
    // Has to stop the test on a mismatch, because the loop indexes both arrays by the length of
    // page.
    ASSERT_EQ(samples.size(), page.size());
    for (std::size_t i = 0; i < page.size(); ++i) {
        // JPEG decoders may round differently, so a difference of 2 is accepted.
        EXPECT_LE(std::abs(samples[i] - page[i]), 2) << "sample " << i;
    }

    // Rendered only after the stream opened by hand is closed. The expected colour is converted
    // from the samples just read, so it follows this decoder's rounding and can be compared
    // exactly.
    const Bytes thumb = renderThumbnail(image, 2, 2);
    const Rgb black = cmykToRgb(samples[0], samples[1], samples[2], samples[3]);
    EXPECT_EQ(Bytes(thumb.begin(), thumb.begin() + 3), (Bytes{black.r, black.g, black.b}));
    EXPECT_LT(thumb[0], 40);  // dark, not the negative's white
}

}  // namespace
