// The thumbnail a writer embeds comes from the writer's own pass over the image, yet is the
// block a separate rendering gives, in the same place, whatever path the writer takes.
#include <gtest/gtest.h>

#include <algorithm>

#include "plugin/images/HostProgress.h"
#include "plugin/writers/PsdWriter.h"
#include "plugin/writers/ResourceBlock.h"
#include "plugin/writers/TiffWriter.h"
#include "tests/writers/AllocationProbe.h"
#include "tests/writers/WriterTestSupport.h"

using namespace writertest;

namespace {

using Writer = SaveResult (*)(PageImage&, std::string, SaveFlags);

struct EmbedCase {
    const char* name;
    FakeColorSpaceSpec space;
    int width;
    int height;
    int bpc;
};

// Samples that differ from pixel to pixel and row to row, so that a misplaced row shows.
std::vector<std::uint8_t> pattern(const EmbedCase& c) {
    const std::size_t rowBytes =
        (static_cast<std::size_t>(c.width) * c.space.components * c.bpc + 7) / 8;
    std::vector<std::uint8_t> data(rowBytes * c.height);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>((i * 7 + i / rowBytes * 13) ^ (i >> 9));
    }
    return data;
}

std::size_t find(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& what) {
    return static_cast<std::size_t>(
        std::search(bytes.begin(), bytes.end(), what.begin(), what.end()) - bytes.begin());
}

class EmbeddedThumbnails : public ::testing::TestWithParam<EmbedCase> {};

TEST_P(EmbeddedThumbnails, AreTheRenderedBlockFromOnePass) {
    const EmbedCase& c = GetParam();
    for (const auto& [writer, format] :
         {std::pair<Writer, const char*>{&saveAsTiff, "tiff"}, {&saveAsPsd, "psd"}}) {
        for (const SaveFlags order : {SaveFlags{0}, SaveFlags{kSaveLittleEndian}}) {
            SCOPED_TRACE(std::string(format) + (order ? " little-endian" : " big-endian"));
            FakeHost host;
            PDEColorSpace space = host.addColorSpace(c.space);
            PageImage image = fakePageImage(host, space, c.width, c.height, c.bpc, pattern(c));
            const ResourceBlock expected = buildThumbnailResource(image);
            const Written plain = writeWith(writer, image, order, "plain");

            host.clearCalls();
            hostProgress().begin();
            const Written out = writeWith(writer, image, order | kSaveThumbnail, "thumb");
            hostProgress().end();
            ASSERT_EQ(out.result, kSaveWritten);
            EXPECT_EQ(host.count("PDEImageGetDataStm"), 1);
            EXPECT_EQ(host.count("ASStmRead"), c.height);
            EXPECT_EQ(host.progress.duration, c.height);
            EXPECT_EQ(host.progress.value, c.height);
            EXPECT_EQ(host.openStreams(), 0);

            const bool tiff = writer == &saveAsTiff;
            // A TIFF gains a directory entry and the block as its last thing; a PSD the block
            // among its resources, before the image data.
            const std::size_t added = expected.length() + (tiff ? 12 : 0);
            ASSERT_EQ(out.bytes.size(), plain.bytes.size() + added);
            const std::size_t at = find(out.bytes, slice(expected.bytes, 0, 40));
            ASSERT_LT(at, out.bytes.size());
            EXPECT_TRUE(slice(out.bytes, at, expected.length()) == expected.bytes);
            // The image data are those of the file without a thumbnail (past the head, whose
            // offsets and lengths the layout tests check).
            constexpr std::size_t kHead = 300;
            if (plain.bytes.size() > kHead) {
                const std::size_t tail = plain.bytes.size() - kHead;
                const auto outEnd = out.bytes.end() - (tiff ? expected.length() : 0);
                EXPECT_TRUE(std::equal(outEnd - static_cast<std::ptrdiff_t>(tail), outEnd,
                                       plain.bytes.end() - static_cast<std::ptrdiff_t>(tail)));
            }
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Writers, EmbeddedThumbnails,
    ::testing::Values(
        // Enlarged (block replication), a PSD written at once.
        EmbedCase{"SmallRgbEnlarged",   {"DeviceRGB", 3},  5,    3,   8},
        // Averaged; a PSD written at once.
        EmbedCase{"RgbWrittenAtOnce",   {"DeviceRGB", 3},  150,  90,  8},
        // Averaged; a PSD written plane by plane, its thumbnail put in afterwards.
        EmbedCase{"RgbPlaneByPlane",    {"DeviceRGB", 3},  400,  300, 8},
        EmbedCase{"CmykPlaneByPlane",   {"DeviceCMYK", 4}, 333,  257, 8},
        // Packed rows in both writers; the thumbnail counts their bits.
        EmbedCase{"OneBitGray",         {"DeviceGray", 1}, 1203, 901, 1},
        EmbedCase{"OneBitTallAndThin",  {"DeviceGray", 1}, 37,   3000, 1},
        EmbedCase{"FourBitGray",        {"DeviceGray", 1}, 801,  1203, 4},
        EmbedCase{"SixteenBitRgb",      {"DeviceRGB", 3},  123,  77,  16},
        // Not shown by the renderer: the uniform fill, nothing read for it.
        EmbedCase{"DeviceNFill",        {"DeviceN", 2},    640,  480, 8}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(EmbeddedThumbnail, WorkingStorageDoesNotFollowTheImagesSize) {
    for (const Writer writer : {&saveAsTiff, &saveAsPsd}) {
        FakeHost host;
        PDEColorSpace rgb = host.addColorSpace({"DeviceRGB", 3});
        const EmbedCase c{"", {"DeviceRGB", 3}, 1500, 2000, 8};  // 9 MB of samples
        PageImage image = fakePageImage(host, rgb, c.width, c.height, c.bpc, pattern(c));
        ScratchDir dir;
        AllocationProbe probe;
        ASSERT_EQ(writer(image, dir.file("out"), kSaveThumbnail), kSaveWritten);
        EXPECT_LT(probe.largest(), std::size_t{1} << 20);
    }
}

}  // namespace
