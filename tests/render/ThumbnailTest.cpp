/*
 * Drives renderThumbnail against a fake host that serves colour spaces, attributes and sample
 * bytes from memory and records the calls made to it. Most tests go the same way: makeImage
 * registers an image and reads it into a PageImage, the renderer returns packed RGB, and the bytes
 * are compared with values worked out by hand. Sizes no larger than the image exercise averaging,
 * larger ones replication. Other tests use the call record to show when the data stream is opened,
 * how often it is read and that it is closed.
 */
#include "plugin/render/Thumbnail.h"

#include <gtest/gtest.h>

#include <map>

#include "plugin/render/ColorConvert.h"
#include "tests/support/FakeHost.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A fake image in one brace list. The data is packed as the host delivers it, and decode holds one
// pair per component; left empty, no decode values are set.
struct ImageSpec {
    FakeColorSpaceSpec space;
    int width;
    int height;
    int bits;
    Bytes data;
    ASUns32 flags = kPDEImageExternal;
    std::vector<std::pair<double, double>> decode = {};
};

// Registers the image with the host and reads it back through PageImage, so the tests start from
// attributes the plugin itself has read. EXPECT is used because ASSERT cannot return from a
// function with a result.
PageImage makeImage(FakeHost& host, const ImageSpec& recipe) {
    PDEImageAttrs attrs = fakeImageAttrs(recipe.width, recipe.height, recipe.bits, recipe.flags);
    for (std::size_t i = 0; i < recipe.decode.size(); ++i) {
        setFakeDecode(attrs, static_cast<int>(i), recipe.decode[i].first, recipe.decode[i].second);
    }
    // A mask has no colour space, so the space in the recipe is ignored when the mask flag is set.
    PDEColorSpace space =
        (recipe.flags & kPDEImageIsMask) ? nullptr : host.addColorSpace(recipe.space);
    PDEImage element = host.addImage({.attrs = attrs, .colorSpace = space, .data = recipe.data});
    PageImage image;
    EXPECT_TRUE(image.readAttributes(element));
    return image;
}

// The thumbnail format: three bytes per pixel, rows following each other without padding.
Bytes uniform(int w, int h, Rgb c) {
    Bytes out;
    for (int i = 0; i < w * h; ++i) {
        out.insert(out.end(), {c.r, c.g, c.b});
    }
    return out;
}

// The gray value of every output pixel of a gray thumbnail.
Bytes grays(const Bytes& rgb) {
    Bytes out;
    // Takes the red byte only, so it suits results already known to be gray; green and blue are
    // not compared.
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        out.push_back(rgb[i]);
    }
    return out;
}

const FakeColorSpaceSpec kGray{"DeviceGray", 1};
const FakeColorSpaceSpec kRgb{"DeviceRGB", 3};
const FakeColorSpaceSpec kCmyk{"DeviceCMYK", 4};

TEST(Thumbnail, OneBitGrayAveragesFourSamplesPerPixel) {
    FakeHost host;
    // Sixteen 1-bit samples fill 2 bytes, hence 32 bytes for 16 rows.
    PageImage white = makeImage(host, {kGray, 16, 16, 1, Bytes(32, 0xFF)});
    EXPECT_EQ(renderThumbnail(white, 8, 8), uniform(8, 8, {255, 255, 255}));

    Bytes checker;
    for (int y = 0; y < 16; ++y) {
        // 0xAA and 0x55 are opposite bit patterns, so each block of 2 × 2 holds two white samples
        // wherever it lies.
        const std::uint8_t b = (y % 2) ? 0x55 : 0xAA;
        checker.insert(checker.end(), {b, b});
    }
    PageImage board = makeImage(host, {kGray, 16, 16, 1, checker});
    EXPECT_EQ(renderThumbnail(board, 8, 8), uniform(8, 8, {127, 127, 127}));  // 510 / 4
}

TEST(Thumbnail, AveragingGivesTheExtraRowsAndColumnsToTheLast) {
    FakeHost host;
    // rows 3, 3 and 4: distinct values per group show which rows each output row took
    PageImage tall = makeImage(host, {kGray, 1, 10, 8, {0, 0, 0, 30, 30, 30, 90, 90, 90, 90}});
    EXPECT_EQ(grays(renderThumbnail(tall, 1, 3)), (Bytes{0, 30, 90}));
    PageImage wide = makeImage(host, {kGray, 10, 1, 8, {0, 0, 0, 30, 30, 30, 90, 90, 90, 90}});
    EXPECT_EQ(grays(renderThumbnail(wide, 3, 1)), (Bytes{0, 30, 90}));
    // 7 over 3: runs 2, 2, 3 - the truncated averages show the split
    PageImage seven = makeImage(host, {kGray, 7, 1, 8, {10, 11, 20, 21, 30, 31, 33}});
    // 21 / 2 = 10, 41 / 2 = 20 and 94 / 3 = 31. A split of 3, 2, 2 would give 13, 25 and 32
    // instead.
    EXPECT_EQ(grays(renderThumbnail(seven, 3, 1)), (Bytes{10, 20, 31}));
}

TEST(Thumbnail, ReplicationCoversColumnsAndRowsTwoThreeThree) {
    FakeHost host;
    // Each sample is 10 × row + column, so one output value tells which row and which column it
    // was taken from.
    PageImage image = makeImage(host, {kGray, 3, 3, 8, {0, 1, 2, 10, 11, 12, 20, 21, 22}});
    const Bytes out = grays(renderThumbnail(image, 8, 8));
    // Source k covers outputs from 8k / 3 up to 8(k + 1) / 3, both rounded down: 0 to 1, 2 to 4
    // and 5 to 7.
    const int source[8] = {0, 0, 1, 1, 1, 2, 2, 2};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(out[static_cast<std::size_t>(8 * y + x)], 10 * source[y] + source[x])
                << x << "," << y;
        }
    }
}

TEST(Thumbnail, ReplicationOf105RowsTo112GivesSevenRowsTwice) {
    FakeHost host;
    Bytes data;
    for (int y = 0; y < 105; ++y) {
        // The whole row holds its own number, which fits in a byte because there are only 105
        // rows.
        data.insert(data.end(), 10, static_cast<std::uint8_t>(y));
    }
    PageImage image = makeImage(host, {kGray, 10, 105, 8, data});
    const Bytes out = grays(renderThumbnail(image, 10, 112));
    std::map<int, int> covered;
    for (int y = 0; y < 112; ++y) {
        // The first pixel of an output row is enough to identify its source row.
        ++covered[out[static_cast<std::size_t>(10 * y)]];
    }
    std::vector<int> twice;
    for (const auto& [row, count] : covered) {
        if (count == 2) {
            twice.push_back(row);
        }
    }
    EXPECT_EQ(covered.size(), 105u);
    // Source row k ends before output (k + 1) × 112 / 105, rounded down. For row 14 that is 16
    // while row 13 ends before 14, so row 14 covers two. Seven rows twice and the other 98 once
    // make the 112.
    EXPECT_EQ(twice, (std::vector<int>{14, 29, 44, 59, 74, 89, 104}));
}

TEST(Thumbnail, EnlargingOneDirectionSamplesTheOther) {
    FakeHost host;
    // 1 × 20 at 1 × 36 (the tool window's size): replication, every row used at least once
    Bytes data;
    for (int y = 0; y < 20; ++y) {
        data.push_back(static_cast<std::uint8_t>(y));
    }
    PageImage image = makeImage(host, {kGray, 1, 20, 8, data});
    const Bytes out = grays(renderThumbnail(image, 1, 36));
    ASSERT_EQ(out.size(), 36u);
    // First, last and sorted together fix the ends and the direction, without tying the test to
    // which rows are doubled.
    EXPECT_EQ(out.front(), 0);
    EXPECT_EQ(out.back(), 19);
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
    // 4 × 1 at 2 × 3: rows replicated, columns sampled (those that reach the accumulator)
    PageImage wide = makeImage(host, {kGray, 4, 1, 8, {10, 20, 30, 40}});
    // Averages would be 15 and 35. Getting 20 and 40, the last column of each pair, shows that
    // enlarging one direction switches off averaging in the other.
    EXPECT_EQ(grays(renderThumbnail(wide, 2, 3)), (Bytes{20, 40, 20, 40, 20, 40}));
}

struct FillCase {
    const char* what;
    FakeColorSpaceSpec space;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.what;
}

class Unrenderable : public ::testing::TestWithParam<FillCase> {};

// Families that are not converted give a fill whose shade depends on the direction: 200 when
// reduced, 128 when enlarged.
TEST_P(Unrenderable, IsAUniformGrayWithoutReadingData) {
    FakeHost host;
    PageImage image = makeImage(host, {GetParam().space, 4, 4, 8, Bytes(64, 0)});
    EXPECT_EQ(renderThumbnail(image, 2, 2), uniform(2, 2, {200, 200, 200}));
    EXPECT_EQ(renderThumbnail(image, 8, 8), uniform(8, 8, {128, 128, 128}));
    // One check covers both renders above, since the record is not cleared between them.
    EXPECT_FALSE(host.called("PDEImageGetDataStm"));
}

// The spec lists name and components, then for Indexed the base name, its components and the
// highest index. Gray as such is renderable, yet an Indexed space over gray is not.
INSTANTIATE_TEST_SUITE_P(
    Families, Unrenderable,
    ::testing::Values(FillCase{"DeviceN", {"DeviceN", 3}}, FillCase{"Pattern", {"Pattern", 1}},
                      FillCase{"ICCBased with 2 components", {"ICCBased", 2}},
                      FillCase{"Indexed over DeviceGray", {"Indexed", 1, "DeviceGray", 1, 3}},
                      FillCase{"Indexed over ICCBased gray", {"Indexed", 1, "ICCBased", 1, 3}},
                      // a host reporting a count that does not fit the family
                      FillCase{"DeviceRGB with one component", {"DeviceRGB", 1}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so spaces are removed; what
        // remains must still be unique within the suite.
        std::string name = info.param.what;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        return name;
    });

TEST(Thumbnail, RowsTooLargeToHoldAreTheUniformGrayWithoutReadingData) {
    FakeHost host;
    // Claims of the image's numbers: 256 MiB packed and 2 GiB unpacked a row; a row of four
    // GiB by the data length the host reports.
    PDEImage wide = host.addImage({.attrs = fakeImageAttrs(2147483647, 1, 1),
                                   .colorSpace = host.addColorSpace(kGray),
                                   .data = {},
                                   .dataLength = 268435456});
    // Only 4 pixels, so width and depth look harmless; it is the reported length for a single row
    // that makes this one too large.
    PDEImage longRow = host.addImage({.attrs = fakeImageAttrs(4, 1, 8),
                                      .colorSpace = host.addColorSpace(kGray),
                                      .data = {},
                                      .dataLength = 0xFFFFFFFF});
    for (PDEImage element : {wide, longRow}) {
        PageImage image;
        ASSERT_TRUE(image.readAttributes(element));
        // The predicate and the renderer must agree: an image said not to be read gets the fill
        // for its direction.
        EXPECT_FALSE(thumbnailReadsImage(image, 2, 1));
        EXPECT_EQ(renderThumbnail(image, 2, 1), uniform(2, 1, {200, 200, 200}));
        EXPECT_EQ(renderThumbnail(image, 8, 8), uniform(8, 8, {128, 128, 128}));
    }
    EXPECT_FALSE(host.called("PDEImageGetDataStm"));
}

TEST(Thumbnail, ReadsTheImageExactlyWhenItIsRendered) {
    FakeHost host;
    PageImage gray = makeImage(host, {kGray, 4, 4, 8, Bytes(16, 9)});
    // Twice the same size and depth, so only the colour space can account for the different
    // answers.
    PageImage deviceN = makeImage(host, {{"DeviceN", 3}, 4, 4, 8, Bytes(48, 9)});
    EXPECT_TRUE(thumbnailReadsImage(gray, 2, 2));
    EXPECT_TRUE(thumbnailReadsImage(gray, 8, 8));
    EXPECT_FALSE(thumbnailReadsImage(deviceN, 2, 2));
    EXPECT_FALSE(thumbnailReadsImage(deviceN, 8, 8));  // enlarged too: the fill reads nothing
}

TEST(Thumbnail, AnImageWithoutPixelsIsTheUniformGray) {
    FakeHost host;
    PageImage noColumns = makeImage(host, {kRgb, 0, 5, 8, {}});
    // The size asked for is wider than the image, yet the fill is 200, not 128: having no pixels
    // decides before the direction does.
    EXPECT_EQ(renderThumbnail(noColumns, 3, 2), uniform(3, 2, {200, 200, 200}));
    PageImage noRows = makeImage(host, {kRgb, 5, 0, 8, {}});
    EXPECT_EQ(renderThumbnail(noRows, 3, 2), uniform(3, 2, {200, 200, 200}));
    EXPECT_FALSE(host.called("PDEImageGetDataStm"));
    // With no output pixels either, there is nothing to fill and the result is empty.
    EXPECT_TRUE(renderThumbnail(noRows, 0, 2).empty());
}

// One image and its colour on either path. With several source pixels the two differ, as the
// averaged value mixes them all and the replicated one is the first pixel alone.
struct ColourCase {
    const char* what;
    ImageSpec image;
    Rgb averaged;    // rendered at 1 × 1
    Rgb replicated;  // rendered at 2 × 2 (first pixel)
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.what;
}

class Colour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(Colour, FollowsTheFamily) {
    FakeHost host;
    PageImage image = makeImage(host, GetParam().image);
    EXPECT_EQ(renderThumbnail(image, 1, 1), uniform(1, 1, GetParam().averaged));
    // Twice the size in both directions selects replication, and the top left output pixel repeats
    // the first source pixel without mixing.
    const Bytes big = renderThumbnail(image, 2 * image.width, 2 * image.height);
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 3), uniform(1, 1, GetParam().replicated));
    // Checked after both renders, so neither path may leave its stream open.
    EXPECT_EQ(host.openStreams(), 0);
}

// Highest index 1, then two entries of three bytes: index 0 is 10, 20, 30 and index 1 is 50, 60,
// 70.
const FakeColorSpaceSpec kIndexedRgb{"Indexed", 1, "DeviceRGB", 3, 1, {10, 20, 30, 50, 60, 70}};
// Entry 0 is no ink and entry 1 full cyan, so averaging both gives a cyan of 127.
const FakeColorSpaceSpec kIndexedCmyk{"Indexed", 1, "DeviceCMYK", 4, 1, {0, 0, 0, 0, 255, 0, 0, 0}};
// Two neutral entries at full and at zero lightness, averaging to 127 in l.
const FakeColorSpaceSpec kIndexedLab{"Indexed", 1, "Lab", 3, 1, {255, 128, 128, 0, 128, 128}};
const FakeColorSpaceSpec kIndexedIccRgb{"Indexed", 1, "ICCBased", 3, 1, {1, 2, 3, 5, 6, 7}};

// Averages drop the fraction: (10 + 21) / 2 is 15 and (200 + 255) / 2 is 227. Indexed pixels are
// looked up first and averaged as colours, (10 + 50) / 2 = 30, since a mean of indices would name
// an unrelated entry. CMYK and Lab are averaged in their own components and converted once at the
// end, so (255 + 1) / 2 = 128 goes into labToRgb. Index 2 of the short table starts at byte 6 of
// only 3, so it reads as zeros, black.
INSTANTIATE_TEST_SUITE_P(
    Families, Colour,
    ::testing::Values(
        ColourCase{"gray", {kGray, 2, 1, 8, {10, 21}}, {15, 15, 15}, {10, 10, 10}},
        ColourCase{"CalGray", {{"CalGray", 1}, 1, 1, 8, {99}}, {99, 99, 99}, {99, 99, 99}},
        ColourCase{"ICCBased gray", {{"ICCBased", 1}, 1, 1, 8, {7}}, {7, 7, 7}, {7, 7, 7}},
        ColourCase{"Separation no ink",
                   {{"Separation", 1}, 1, 1, 8, {0}},
                   {255, 255, 255},
                   {255, 255, 255}},
        ColourCase{
            "Separation full ink", {{"Separation", 1}, 1, 1, 8, {255}}, {0, 0, 0}, {0, 0, 0}},
        ColourCase{"Separation 1 bit",
                   {{"Separation", 1}, 2, 1, 1, {0b01000000}},
                   {128, 128, 128},
                   {255, 255, 255}},  // 255 - 255 * 1 / 2
        ColourCase{
            "RGB", {kRgb, 2, 1, 8, {0, 100, 200, 1, 101, 255}}, {0, 100, 227}, {0, 100, 200}},
        ColourCase{"RGB 4 bit", {kRgb, 1, 1, 4, {0xF0, 0x80}}, {255, 0, 136}, {255, 0, 136}},
        ColourCase{"RGB 16 bit",
                   {kRgb, 1, 1, 16, {0x12, 0x34, 0x80, 0, 0xFF, 0xFF}},
                   {0x12, 0x80, 0xFF},
                   {0x12, 0x80, 0xFF}},
        ColourCase{"CalRGB", {{"CalRGB", 3}, 1, 1, 8, {1, 2, 3}}, {1, 2, 3}, {1, 2, 3}},
        ColourCase{"ICCBased RGB", {{"ICCBased", 3}, 1, 1, 8, {4, 5, 6}}, {4, 5, 6}, {4, 5, 6}},
        // CMYK is averaged before it is converted: (0 + 255) / 2 = 127 of cyan
        ColourCase{"CMYK",
                   {kCmyk, 2, 1, 8, {0, 0, 0, 0, 255, 0, 0, 0}},
                   cmykToRgb(127, 0, 0, 0),
                   {255, 255, 255}},
        ColourCase{"ICCBased CMYK",
                   {{"ICCBased", 4}, 1, 1, 8, {0, 255, 0, 0}},
                   {227, 0, 123},
                   {227, 0, 123}},
        ColourCase{"Lab",
                   {{"Lab", 3}, 2, 1, 8, {255, 128, 128, 1, 128, 128}},
                   labToRgb(128, 128, 128),
                   {255, 255, 254}},
        ColourCase{"indexed RGB", {kIndexedRgb, 2, 1, 8, {0, 1}}, {30, 40, 50}, {10, 20, 30}},
        ColourCase{"indexed ICCBased RGB", {kIndexedIccRgb, 1, 1, 8, {1}}, {5, 6, 7}, {5, 6, 7}},
        // an index above hival takes the last entry
        ColourCase{"index beyond hival", {kIndexedRgb, 1, 1, 8, {200}}, {50, 60, 70}, {50, 60, 70}},
        ColourCase{"indexed CMYK",
                   {kIndexedCmyk, 2, 1, 8, {0, 1}},
                   cmykToRgb(127, 0, 0, 0),
                   {255, 255, 255}},
        ColourCase{"indexed Lab",
                   {kIndexedLab, 2, 1, 8, {0, 1}},
                   labToRgb(127, 128, 128),
                   {255, 255, 254}},
        // a table shorter than hival + 1 entries reads its missing entries as zeros
        ColourCase{"short table",
                   {{"Indexed", 1, "DeviceRGB", 3, 3, {9, 9, 9}}, 1, 1, 8, {2}},
                   {0, 0, 0},
                   {0, 0, 0}}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        return name;
    });

// 1-bit rows are averaged from bit counts of the packed bytes: the same thumbnails as 8-bit
// samples of 0 and 255, for column runs that start and end anywhere in a byte or a 64-bit word.
TEST(Thumbnail, OneBitAveragesMatchEightBitSamplesOfTheSamePixels) {
    // Image size and thumbnail size. Widths 63, 64 and 65 lie on either side of a 64-bit word; 130
    // columns over 3 give runs that start at 43 and 86, inside a byte; 200 over 112 gives runs of
    // one or two bits.
    struct Case {
        int width, height, w, h;
    };
    // clang-format off
    const Case cases[] = {
        {1, 1, 1, 1},     {7, 3, 2, 1},     {9, 2, 9, 2},      {63, 4, 5, 3},
        {64, 2, 1, 1},    {65, 5, 64, 2},   {130, 3, 3, 3},    {200, 7, 112, 3},
        {1000, 9, 112, 4}, {1000, 2, 7, 1},
    };
    // clang-format on
    for (const FakeColorSpaceSpec& space : {kGray, FakeColorSpaceSpec{"Separation", 1}}) {
        // Gray uses the average as it is and Separation inverts it, so both uses of the bit counts
        // are compared.
        for (const Case& c : cases) {
            Bytes packed;
            Bytes bytes;
            // Seeded from the size, so a failing case shows the same pixels on the next run.
            std::uint32_t seed = static_cast<std::uint32_t>(c.width * 31 + c.height);
            for (int y = 0; y < c.height; ++y) {
                std::uint8_t acc = 0;
                for (int x = 0; x < c.width; ++x) {
                    // Unsigned arithmetic, so the overflow of this generator wraps in a defined
                    // way.
                    seed = seed * 1103515245u + 12345u;
                    // Uses the upper bits, as the low bits of such a generator repeat quickly.
                    // About two thirds of the pixels are set, so counting zeros for ones would
                    // show.
                    const bool one = (seed >> 16) % 3 != 0;
                    // The leftmost pixel ends up in the highest bit, the order in which PDF packs
                    // samples.
                    acc = static_cast<std::uint8_t>(acc << 1 | (one ? 1 : 0));
                    bytes.push_back(one ? 255 : 0);
                    if (x % 8 == 7) {
                        packed.push_back(acc);
                        acc = 0;
                    }
                }
                if (c.width % 8 != 0) {
                    // Padding bits set, to show they are not counted.
                    const int pad = 8 - c.width % 8;
                    // For width 9 one pixel is left over: pad is 7, so it moves to the top bit and
                    // the seven bits below are set to 1.
                    packed.push_back(static_cast<std::uint8_t>(acc << pad | ((1 << pad) - 1)));
                }
            }
            FakeHost host;
            PageImage oneBit = makeImage(host, {space, c.width, c.height, 1, packed});
            PageImage eightBit = makeImage(host, {space, c.width, c.height, 8, bytes});
            // Both sides go through the renderer, so this shows that the two agree; the absolute
            // values are pinned by the tests with literal results.
            EXPECT_EQ(renderThumbnail(oneBit, c.w, c.h), renderThumbnail(eightBit, c.w, c.h))
                << space.name << " " << c.width << " x " << c.height << " at " << c.w << " x "
                << c.h;
        }
    }
}

// Rows too wide to sum per image column are added to the thumbnail's columns directly; both
// ways give the same averages.
TEST(Thumbnail, VeryWideRowsAverageTheirColumnRunsToo) {
    // At 100 output columns each run is 11,000 samples wide, and the step from dark to light falls
    // exactly between outputs 49 and 50.
    constexpr int kWidth = 1'100'000;  // more samples than are summed per image column
    Bytes data(2 * kWidth, 0);
    for (int y = 0; y < 2; ++y) {
        // The right half of row 0 is 200 and that of row 1 is 201; the left halves stay 0. Two
        // different values show that both rows enter the average.
        std::fill(data.begin() + y * kWidth + kWidth / 2, data.begin() + (y + 1) * kWidth,
                  static_cast<std::uint8_t>(200 + y));
    }
    FakeHost host;
    PageImage image = makeImage(host, {kGray, kWidth, 2, 8, data});
    Bytes expected(100, 200);  // (200 + 201) / 2, truncated
    std::fill_n(expected.begin(), 50, 0);
    EXPECT_EQ(grays(renderThumbnail(image, 100, 1)), expected);
    // The same picture at 1000 columns, in runs of 10, is narrow enough for sums per image column
    // and must match the same expected row.
    PageImage narrow = makeImage(host, {kGray, 1000, 2, 8, [] {
                                            Bytes d(2000, 0);
                                            std::fill(d.begin() + 500, d.begin() + 1000, 200);
                                            std::fill(d.begin() + 1500, d.end(), 201);
                                            return d;
                                        }()});
    EXPECT_EQ(grays(renderThumbnail(narrow, 100, 1)), expected);
}

TEST(Thumbnail, AStencilMaskIsBlackWhereItPaints) {
    FakeHost host;
    // The colour space is left empty because makeImage passes none for a mask. Rendered at its own
    // size, each bit gives one pixel, so the four 0 bits on the left come out black.
    PageImage mask =
        makeImage(host, {{}, 8, 1, 1, {0b00001111}, kPDEImageExternal | kPDEImageIsMask});
    EXPECT_EQ(grays(renderThumbnail(mask, 8, 1)), (Bytes{0, 0, 0, 0, 255, 255, 255, 255}));
}

TEST(Thumbnail, AnInvertingDecodeArrayShowsWhatThePageShows) {
    FakeHost host;
    // The same bits as in the mask test but with Decode 1 to 0: here a 0 sample means white, so
    // the halves change places.
    PageImage scan = makeImage(host, {kGray, 8, 1, 1, {0b00001111}, kPDEImageExternal, {{1, 0}}});
    EXPECT_EQ(grays(renderThumbnail(scan, 8, 1)), (Bytes{255, 255, 255, 255, 0, 0, 0, 0}));
    PageImage cmyk = makeImage(
        host,
        {kCmyk, 1, 1, 8, {255, 0, 255, 255}, kPDEImageExternal, {{1, 0}, {1, 0}, {1, 0}, {1, 0}}});
    // Each byte is replaced by 255 minus itself, so 255, 0, 255, 255 becomes 0, 255, 0, 0.
    EXPECT_EQ(renderThumbnail(cmyk, 1, 1), uniform(1, 1, {227, 0, 123}));  // magenta ink
}

TEST(Thumbnail, ReadsEveryRowOnceAndClosesTheStream) {
    FakeHost host;
    PageImage image = makeImage(host, {kRgb, 4, 9, 8, Bytes(4 * 9 * 3, 77)});
    // Drops the calls made while the image was set up, so the counts below belong to the render
    // alone.
    host.clearCalls();
    EXPECT_EQ(renderThumbnail(image, 2, 2), uniform(2, 2, {77, 77, 77}));
    // One read for each of the 9 source rows, although the thumbnail has only 2.
    EXPECT_EQ(host.count("ASStmRead"), 9);
    EXPECT_EQ(host.count("ASStmClose"), 1);
    host.clearCalls();
    EXPECT_EQ(renderThumbnail(image, 8, 18), uniform(8, 18, {77, 77, 77}));
    // 18 output rows still take 9 reads: a row is read once and used for both of its copies, as
    // the stream is read forward.
    EXPECT_EQ(host.count("ASStmRead"), 9);
    EXPECT_EQ(host.openStreams(), 0);
}

TEST(Thumbnail, AShortStreamRendersItsMissingRowsAsZeros) {
    FakeHost host;
    PageImage image = makeImage(host, {kGray, 2, 4, 8, {100, 100, 100}});
    // The 3 bytes fill row 0 and half of row 1, and the other 5 samples count as 0. The first
    // output averages 300 / 4 = 75 and the second only zeros; the short data raises no error.
    EXPECT_EQ(grays(renderThumbnail(image, 1, 2)), (Bytes{75, 0}));
}

TEST(Thumbnail, HostFailuresPropagate) {
    FakeHost host;
    PageImage image = makeImage(host, {kGray, 2, 2, 8, {1, 2, 3, 4}});
    // The failure is set after makeImage, so it strikes the first row read during rendering. The
    // exception must reach the caller rather than turn into a gray fill.
    host.failOn("ASStmRead");
    EXPECT_THROW(renderThumbnail(image, 1, 1), ASException);
}

}  // namespace
