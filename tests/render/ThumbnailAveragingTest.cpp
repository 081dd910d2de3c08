// Box averaging against a plain reference: every thumbnail pixel summed from its own block of
// samples, divided with the integer division, and converted on its own. Random samples over a
// table of sizes and sample paths: the runs of one and of many columns, every bit depth, the
// colour tables, rows too wide to sum per image column, and blocks too large for 32-bit
// multipliers; in both pixel orders.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "plugin/render/ColorConvert.h"
#include "plugin/render/PairedColumns.h"
#include "plugin/render/PairedColumnsKernels.h"
#include "plugin/render/Thumbnail.h"
#include "plugin/render/ThumbnailRenderer.h"
#include "tests/support/FakeHost.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Family { Gray, Separation, Rgb, Cmyk, Lab, IndexedRgb, IndexedCmyk, IndexedLab };

struct Case {
    Family family;
    int bits;
    int width, height;  // the image
    int w, h;           // the thumbnail
};

// The colour space of a family; the indexed ones with the given table.
FakeColorSpaceSpec spaceOf(Family family, int hival, const Bytes& table) {
    switch (family) {
        case Family::Gray:
            return {"DeviceGray", 1};
        case Family::Separation:
            return {"Separation", 1};
        case Family::Rgb:
            return {"DeviceRGB", 3};
        case Family::Cmyk:
            return {"DeviceCMYK", 4};
        case Family::Lab:
            return {"Lab", 3};
        case Family::IndexedRgb:
            return {"Indexed", 1, "DeviceRGB", 3, hival, table};
        case Family::IndexedCmyk:
            return {"Indexed", 1, "DeviceCMYK", 4, hival, table};
        case Family::IndexedLab:
            return {"Indexed", 1, "Lab", 3, hival, table};
    }
    return {};
}

// The samples' components, and the bytes of a colour table entry (0 without a table).
int componentsOf(Family family) {
    return spaceOf(family, 0, {}).components;
}
int tableBytesOf(Family family) {
    return spaceOf(family, 0, {}).baseComponents;
}

// The accumulator rule: base items a run, one more each time the remainder adds up.
std::vector<int> runs(int source, int parts) {
    std::vector<int> out;
    int accumulator = 0;
    for (int i = 0; i < parts; ++i) {
        accumulator += source % parts;
        int run = source / parts;
        if (accumulator >= parts) {
            accumulator -= parts;
            ++run;
        }
        out.push_back(run);
    }
    return out;
}

// Samples (as values of `bits` bits) packed the way the stream delivers them.
Bytes pack(const std::vector<int>& values, int bits, int rowValues, int height) {
    Bytes out;
    for (int y = 0; y < height; ++y) {
        if (bits == 16) {
            for (int i = 0; i < rowValues; ++i) {
                const int v = values[static_cast<std::size_t>(y) * rowValues + i];
                out.push_back(static_cast<std::uint8_t>(v >> 8));
                out.push_back(static_cast<std::uint8_t>(v));
            }
            continue;
        }
        unsigned acc = 0;
        int held = 0;
        for (int i = 0; i < rowValues; ++i) {
            acc = acc << bits |
                  static_cast<unsigned>(values[static_cast<std::size_t>(y) * rowValues + i]);
            held += bits;
            if (held == 8) {
                out.push_back(static_cast<std::uint8_t>(acc));
                acc = 0;
                held = 0;
            }
        }
        if (held > 0) {
            out.push_back(static_cast<std::uint8_t>(acc << (8 - held)));
        }
    }
    return out;
}

// The reference thumbnail, R G B.
Bytes reference(const Case& c, const std::vector<int>& values, int hival, const Bytes& table) {
    const int components = componentsOf(c.family);
    const int tableBytes = tableBytesOf(c.family);
    const int summed = tableBytes > 0 ? tableBytes : components;
    const std::uint64_t scale = c.bits == 1 ? 255 : c.bits == 2 ? 85 : c.bits == 4 ? 17 : 1;
    const std::vector<int> rowRuns = runs(c.height, c.h);
    const std::vector<int> columnRuns = runs(c.width, c.w);
    Bytes out;
    int top = 0;
    for (int ty = 0; ty < c.h; ++ty) {
        int left = 0;
        for (int tx = 0; tx < c.w; ++tx) {
            std::uint64_t sums[4] = {};
            for (int y = top; y < top + rowRuns[ty]; ++y) {
                for (int x = left; x < left + columnRuns[tx]; ++x) {
                    const std::size_t at = (static_cast<std::size_t>(y) * c.width + x) * components;
                    for (int k = 0; k < summed; ++k) {
                        if (tableBytes > 0) {
                            const int entry = std::min(values[at], hival);
                            sums[k] += table[static_cast<std::size_t>(entry) * tableBytes + k];
                        } else {
                            const int v = values[at + k];
                            sums[k] += static_cast<std::uint64_t>(c.bits == 16 ? v >> 8 : v);
                        }
                    }
                }
            }
            const std::uint64_t count = static_cast<std::uint64_t>(rowRuns[ty]) *
                                        static_cast<std::uint64_t>(columnRuns[tx]);
            std::uint8_t a[4] = {};
            for (int k = 0; k < summed; ++k) {
                a[k] =
                    static_cast<std::uint8_t>((tableBytes > 0 ? sums[k] : scale * sums[k]) / count);
            }
            Rgb rgb{a[0], a[1], a[2]};
            switch (c.family) {
                case Family::Gray:
                    rgb = Rgb{a[0], a[0], a[0]};
                    break;
                case Family::Separation: {
                    const auto v = static_cast<std::uint8_t>(255 - a[0]);
                    rgb = Rgb{v, v, v};
                    break;
                }
                case Family::Cmyk:
                case Family::IndexedCmyk:
                    rgb = cmykToRgb(a[0], a[1], a[2], a[3]);
                    break;
                case Family::Lab:
                case Family::IndexedLab:
                    rgb = labToRgb(a[0], a[1], a[2]);
                    break;
                default:
                    break;
            }
            out.insert(out.end(), {rgb.r, rgb.g, rgb.b});
            left += columnRuns[tx];
        }
        top += rowRuns[ty];
    }
    return out;
}

// Reads the image row by row into the renderer.
void feedRows(PageImage& image, ThumbnailRenderer& renderer) {
    Bytes packed(image.rowByteCount());
    image.openDataStream();
    for (int y = 0; y < image.height; ++y) {
        image.readRow(packed.data(), static_cast<std::uint32_t>(packed.size()));
        renderer.addRow(packed.data(), nullptr);
    }
    image.closeDataStream();
}

Bytes renderInOrder(PageImage& image, int w, int h, PixelOrder order) {
    ThumbnailRenderer renderer(image, w, h, order);
    feedRows(image, renderer);
    return renderer.finish();
}

Bytes swapped(Bytes rgb) {
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        std::swap(rgb[i], rgb[i + 2]);
    }
    return rgb;
}

// Renders the case's image of random samples (or of `fill` everywhere) and compares it with the
// reference, in both pixel orders.
void expectReference(const Case& c, std::optional<int> fill = std::nullopt) {
    std::mt19937 random(static_cast<unsigned>(c.width) * 7919u +
                        static_cast<unsigned>(c.height * 31 + c.bits));
    const int tableBytes = tableBytesOf(c.family);
    const int hival = tableBytes > 0 ? (1 << c.bits) - 3 : 0;  // some indices past it
    Bytes table(static_cast<std::size_t>(hival + 1) * static_cast<std::size_t>(tableBytes));
    for (std::uint8_t& b : table) {
        b = static_cast<std::uint8_t>(random());
    }
    const int rowValues = c.width * componentsOf(c.family);
    std::vector<int> values(static_cast<std::size_t>(rowValues) * c.height);
    for (int& v : values) {
        v = fill ? *fill : static_cast<int>(random() % (1u << c.bits));
    }
    FakeHost host;
    PDEImageAttrs attrs = fakeImageAttrs(c.width, c.height, c.bits, kPDEImageExternal);
    PDEImage element =
        host.addImage({.attrs = attrs,
                       .colorSpace = host.addColorSpace(spaceOf(c.family, hival, table)),
                       .data = pack(values, c.bits, rowValues, c.height)});
    PageImage image;
    ASSERT_TRUE(image.readAttributes(element));
    const Bytes expected = reference(c, values, hival, table);
    const std::string what = std::to_string(static_cast<int>(c.family)) + " " +
                             std::to_string(c.bits) + "-bit " + std::to_string(c.width) + " x " +
                             std::to_string(c.height) + " at " + std::to_string(c.w) + " x " +
                             std::to_string(c.h);
    EXPECT_EQ(renderThumbnail(image, c.w, c.h), expected) << what;
    EXPECT_EQ(renderInOrder(image, c.w, c.h, PixelOrder::Bgr), swapped(expected)) << what;

    // Straight into the caller's pixels, as the writers render into the file's buffer: the
    // same bytes, and none written on either side, as far as the widest store reaches.
    constexpr std::size_t kGuard = 64;
    const Bytes guard(kGuard, 0xEE);
    Bytes pixels(expected.size() + 2 * kGuard, 0xEE);
    ThumbnailRenderer renderer(image, c.w, c.h, PixelOrder::Bgr);
    renderer.renderInto(pixels.data() + kGuard);
    feedRows(image, renderer);
    EXPECT_EQ(Bytes(pixels.begin() + kGuard, pixels.end() - kGuard), swapped(expected)) << what;
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + kGuard), guard) << what;
    EXPECT_EQ(Bytes(pixels.end() - kGuard, pixels.end()), guard) << what;
}

TEST(ThumbnailAveraging, MatchesThePlainReferenceOnEveryPath) {
    // clang-format off
    const Case cases[] = {
        {Family::Gray, 8, 200, 150, 112, 84},     {Family::Gray, 8, 7, 5, 3, 2},
        {Family::Gray, 8, 1000, 3, 112, 1},       {Family::Gray, 1, 10000, 7, 112, 1},
        {Family::Gray, 1, 130, 9, 7, 4},          {Family::Gray, 2, 50, 20, 13, 7},
        {Family::Gray, 4, 51, 21, 50, 20},        {Family::Gray, 16, 33, 17, 8, 5},
        {Family::Separation, 8, 90, 40, 23, 11},  {Family::Separation, 4, 29, 13, 5, 4},
        {Family::Separation, 1, 77, 6, 9, 2},
        // 1-bit rows ending on a word's last bit, on a whole word with pad bits, and runs
        // ending exactly on word boundaries.
        {Family::Gray, 1, 128, 5, 2, 2},          {Family::Gray, 1, 60, 4, 1, 1},
        {Family::Gray, 1, 64, 3, 1, 1},           {Family::Gray, 1, 200, 3, 25, 1},
        {Family::Rgb, 8, 200, 150, 112, 84},      {Family::Rgb, 8, 4000, 2, 112, 1},
        {Family::Rgb, 8, 5, 5, 5, 5},             {Family::Rgb, 16, 40, 30, 11, 8},
        {Family::Rgb, 2, 17, 9, 4, 3},
        {Family::Cmyk, 8, 61, 47, 16, 12},        {Family::Cmyk, 4, 23, 11, 6, 5},
        {Family::Lab, 8, 31, 29, 9, 8},
        {Family::IndexedRgb, 8, 90, 70, 23, 18},  {Family::IndexedRgb, 4, 40, 10, 9, 3},
        {Family::IndexedCmyk, 2, 33, 22, 10, 7},  {Family::IndexedLab, 8, 25, 25, 6, 6},
        // Rows too wide to sum per image column: each row goes into the runs as it comes.
        {Family::Gray, 8, (1 << 20) + 7, 2, 112, 1},
        {Family::Rgb, 8, 1 << 19, 2, 5, 1},
        {Family::IndexedCmyk, 8, (1 << 18) + 1, 2, 3, 1},
        // A block of more than 2^24 pixels: plain division.
        {Family::Gray, 8, (1 << 21) + 3, 9, 1, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        expectReference(c);
    }
}

// Rendered into the caller's pixels: the same bytes, and nothing left to finish.
TEST(ThumbnailAveraging, RendersIntoTheCallersPixels) {
    FakeHost host;
    Bytes data(30 * 20 * 3);
    std::mt19937 random(7);
    for (std::uint8_t& b : data) {
        b = static_cast<std::uint8_t>(random());
    }
    PageImage image;
    ASSERT_TRUE(
        image.readAttributes(host.addImage({.attrs = fakeImageAttrs(30, 20, 8, kPDEImageExternal),
                                            .colorSpace = host.addColorSpace({"DeviceRGB", 3}),
                                            .data = data})));
    const Bytes whole = renderInOrder(image, 12, 8, PixelOrder::Bgr);

    ThumbnailRenderer renderer(image, 12, 8, PixelOrder::Bgr);
    Bytes pixels(12 * 8 * 3 + 2, 0xEE);  // a byte either side shows nothing else is touched
    renderer.renderInto(pixels.data() + 1);
    feedRows(image, renderer);
    EXPECT_TRUE(renderer.finish().empty());
    EXPECT_EQ(pixels.front(), 0xEE);
    EXPECT_EQ(pixels.back(), 0xEE);
    EXPECT_EQ(Bytes(pixels.begin() + 1, pixels.end() - 1), whole);
}

// Images less than twice the thumbnail's width in blocks of at most 11 pixels have loops of
// their own, in a version for each instruction set: each version the processor has, against the
// reference, on random samples and on the largest totals (every sample 255), at the limits of
// the blocks they serve and just past them.
TEST(ThumbnailAveraging, PairedColumnsMatchTheReferenceInEveryVersion) {
    // clang-format off
    const Case cases[] = {
        {Family::Rgb, 8, 200, 150, 112, 84},     {Family::Gray, 8, 200, 150, 112, 84},
        {Family::Separation, 8, 150, 100, 112, 75},
        {Family::Rgb, 8, 112, 84, 112, 84},      // one pixel a block
        {Family::Gray, 8, 112, 900, 112, 84},    // one column, runs of 10 and 11 rows
        {Family::Gray, 8, 112, 1100, 112, 84},   // runs of 13 rows: not served
        {Family::Rgb, 8, 223, 420, 112, 84},     // two columns, runs of 5 rows
        {Family::Rgb, 8, 223, 500, 112, 84},     // runs of 6 rows: not served
        {Family::Rgb, 8, 150, 3, 100, 1},        // a run of three rows: summed first
        {Family::Rgb, 8, 9, 7, 5, 4},            // rows shorter than any vector step
        {Family::Gray, 8, 31, 3, 16, 2},         {Family::Rgb, 8, 17, 11, 16, 6},
        {Family::Rgb, 8, 1000, 40, 600, 24},     {Family::Gray, 8, 1999, 9, 1000, 5},
    };
    // clang-format on
    for (const PairedColumnsLevel level : availablePairedColumnsLevels()) {
        setPairedColumnsLevelForTesting(level);
        for (const Case& c : cases) {
            SCOPED_TRACE("version " + std::to_string(static_cast<int>(level)));
            expectReference(c);
            expectReference(c, 255);
        }
    }
    setPairedColumnsLevelForTesting(std::nullopt);
}

// 8-bit rows summed per image column in 16 bits while the runs of rows are at most 257 long:
// at the largest totals (every sample 255) the sums stay exact up to that run and past it,
// where the sums are wider again.
TEST(ThumbnailAveraging, ShortColumnSumsHoldTheLongestRunsOfFullSamples) {
    // clang-format off
    const Case cases[] = {
        {Family::Gray, 8, 300, 514, 112, 2},      // runs of 257 rows
        {Family::Gray, 8, 300, 515, 112, 2},      // 257 and 258
        {Family::Rgb, 8, 230, 516, 112, 2},       // 258
        {Family::Separation, 8, 300, 257, 112, 1},
        {Family::Cmyk, 8, 40, 257, 16, 1},        {Family::Lab, 8, 40, 258, 16, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        expectReference(c);
        expectReference(c, 255);
    }
}

// The division the paired loops make: exact for every total of every block they serve.
TEST(ThumbnailAveraging, PairedAveragesAreExactForEveryBlock) {
    for (std::uint32_t pixels = 1; pixels <= 11; ++pixels) {
        const auto multiplier = static_cast<std::uint16_t>(((1u << 15) + pixels - 1) / pixels);
        for (std::uint32_t total = 0; total <= 255 * pixels; ++total) {
            ASSERT_EQ(paired::averageOf(total, multiplier), total / pixels)
                << total << " over " << pixels;
        }
    }
}

}  // namespace
