// Compressed output on the fake host: PackBits at its run boundaries, the strips of a
// compressed TIFF, and the guarantees every writer keeps with compression on: memory that does
// not grow with the image, and no file left behind by a full disk at any point.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/mfc/File.h"
#include "plugin/writers/PackBits.h"
#include "plugin/writers/PsdWriter.h"
#include "plugin/writers/TiffWriter.h"
#include "tests/writers/AllocationProbe.h"
#include "tests/writers/WriterTestSupport.h"

using namespace writertest;

namespace {

// The PackBits reading rule: header n < 128 takes n + 1 literals, n > 128 repeats the next byte
// 257 - n times, 128 is never written. Empty when the coded bytes break the rule.
std::vector<std::uint8_t> unpackBits(const std::vector<std::uint8_t>& coded) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < coded.size();) {
        const std::uint8_t n = coded[i++];
        if (n == 128 || i >= coded.size()) {
            return {};
        }
        if (n < 128) {
            if (i + n + 1 > coded.size()) {
                return {};
            }
            out.insert(out.end(), coded.begin() + static_cast<std::ptrdiff_t>(i),
                       coded.begin() + static_cast<std::ptrdiff_t>(i + n + 1));
            i += n + 1;
        } else {
            out.insert(out.end(), 257 - n, coded[i++]);
        }
    }
    return out;
}

struct PackCase {
    const char* name;
    std::vector<std::uint8_t> row;
    std::size_t codedLength;
};

std::vector<std::uint8_t> repeated(std::size_t n, std::uint8_t v) {
    return std::vector<std::uint8_t>(n, v);
}

std::vector<std::uint8_t> distinct(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return v;
}

// Pairs of equal bytes, never three: all literal, however the row is scanned.
std::vector<std::uint8_t> pairs(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = static_cast<std::uint8_t>(i / 2 * 3);
    }
    return v;
}

std::vector<std::uint8_t> join(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PackBitsRows : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackBitsRows, DecodeToTheRowWithinTheBound) {
    const PackCase& c = GetParam();
    std::vector<std::uint8_t> coded(packBitsBound(c.row.size()));
    coded.resize(packBits(c.row.data(), c.row.size(), coded.data()));
    EXPECT_EQ(coded.size(), c.codedLength);
    EXPECT_EQ(unpackBits(coded), c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PackBitsRows,
    ::testing::Values(PackCase{"OneByte", {5}, 2}, PackCase{"TwoEqualStayLiteral", {5, 5}, 3},
                      PackCase{"ThreeEqualRepeat", {5, 5, 5}, 2},
                      PackCase{"RunOf128IsOneRepeat", repeated(128, 9), 2},
                      PackCase{"RunOf129SplitsIntoRepeatAndLiteral", repeated(129, 9), 4},
                      PackCase{"RunOf131SplitsIntoTwoRepeats", repeated(131, 9), 4},
                      PackCase{"Literals128AreOneBlock", distinct(128), 129},
                      PackCase{"Literals129NeedTwoHeaders", distinct(129), 131},
                      PackCase{"LiteralsThenRun", join(distinct(4), repeated(5, 0)), 7},
                      PackCase{"RunThenLiterals", join(repeated(5, 0), distinct(4)), 7},
                      // Past the first eight positions, at an odd offset.
                      PackCase{"RunAfterThirteenLiterals", join(distinct(13), repeated(4, 0)), 16},
                      PackCase{"RunAfterFortyLiterals", join(distinct(40), repeated(5, 0)), 43},
                      // Three equal bytes inside literals stay literal; four end them.
                      PackCase{"ThreeInsideLiteralsStayLiteral",
                               join(join(distinct(5), repeated(3, 0)), distinct(5)), 14},
                      PackCase{"FourInsideLiteralsRepeat",
                               join(join(distinct(5), repeated(4, 0)), distinct(5)), 14},
                      PackCase{"RunOfThreeAtTheVeryEnd", join(distinct(21), repeated(3, 0)), 24},
                      PackCase{"PairsStayLiteral", pairs(300), 303},
                      PackCase{"WorstCaseMeetsTheBound", distinct(1000), packBitsBound(1000)}),
    [](const auto& info) { return std::string(info.param.name); });

using Writer = SaveResult (*)(PageImage&, std::string, SaveFlags);

struct CompressedWriter {
    const char* name;
    Writer write;
    Compression compression;
};

void PrintTo(const CompressedWriter& c, std::ostream* os) {
    *os << c.name;
}

// Noise with runs: neither incompressible nor all runs, so every coder does real work.
std::vector<std::uint8_t> noisyRows(std::size_t bytes) {
    std::vector<std::uint8_t> data(bytes);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < bytes; ++i) {
        state = state * 1103515245u + 12345u;
        data[i] = (i / 50) % 2 == 0 ? static_cast<std::uint8_t>(i / 500) : state >> 24;
    }
    return data;
}

class CompressedWriters : public ::testing::TestWithParam<CompressedWriter> {
  protected:
    void TearDown() override { CFile::ClearWriteFault(); }

    PageImage rgbImage(int width, int height) {
        PDEColorSpace rgb = host.addColorSpace({.name = "DeviceRGB", .components = 3});
        return fakePageImage(host, rgb, width, height, 8,
                             noisyRows(std::size_t(width) * height * 3));
    }
    SaveFlags flags() const { return compressionFlags(GetParam().compression) | kSaveThumbnail; }
    FakeHost host;
};

TEST_P(CompressedWriters, HoldNoMoreThanAFewRowsOfALargeImage) {
    PageImage image = rgbImage(1500, 2000);  // 9 MB of samples
    ScratchDir dir;
    AllocationProbe probe;
    ASSERT_EQ(GetParam().write(image, dir.file("out"), flags()), kSaveWritten);
    EXPECT_LT(probe.largest(), std::size_t{1} << 20);
}

TEST_P(CompressedWriters, FullDiskAtAnyPointGivesDiskFullAndLeavesNoFile) {
    // Large enough for several TIFF strips and for PSD channels that are moved into place.
    PageImage image = rgbImage(300, 400);
    ScratchDir dir;
    ASSERT_EQ(GetParam().write(image, dir.file("whole"), flags()), kSaveWritten);
    const std::uint64_t length = std::filesystem::file_size(dir.file("whole"));
    std::filesystem::remove(dir.file("whole"));
    // Cut in the header, in the data, at the end of the data, and in what is put in place
    // after it (strip offsets, thumbnail pixels, channels moved down).
    for (const std::uint64_t allowed :
         {std::uint64_t{0}, std::uint64_t{20}, length / 2, length - 1, length, length + 100}) {
        CFile::FailWritesAfter(allowed, ENOSPC);
        const SaveResult result = GetParam().write(image, dir.file("partial"), flags());
        CFile::ClearWriteFault();
        if (result == kSaveWritten) {
            // Cut after the last byte this coder writes: the file is complete.
            EXPECT_GE(allowed, length) << allowed;
            std::filesystem::remove(dir.file("partial"));
            continue;
        }
        EXPECT_EQ(result, 13) << allowed;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << allowed;
        EXPECT_EQ(host.openStreams(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codings, CompressedWriters,
    ::testing::Values(CompressedWriter{"TiffDeflate", &saveAsTiff, Compression::Deflate},
                      CompressedWriter{"TiffLzw", &saveAsTiff, Compression::Lzw},
                      CompressedWriter{"TiffPackBits", &saveAsTiff, Compression::PackBits},
                      CompressedWriter{"PsdRle", &saveAsPsd, Compression::PackBits}),
    [](const auto& info) { return std::string(info.param.name); });

// The value of a LONG or SHORT entry of a big-endian file's directory, and its count.
std::pair<std::uint32_t, std::uint32_t> tiffEntry(const std::vector<std::uint8_t>& f,
                                                  std::uint16_t tag) {
    for (std::uint32_t i = 0, n = be16(f, 8); i < n; ++i) {
        const std::size_t at = 10 + 12 * std::size_t{i};
        if (be16(f, at) == tag) {
            const std::uint32_t value = be16(f, at + 2) == 3 ? be16(f, at + 8) : be32(f, at + 8);
            return {value, be32(f, at + 4)};
        }
    }
    return {0, 0};
}

TEST(CompressedTiff, StripsHoldAbout64KiBOfRowsAndOnlyDeflateAndLzwPredict) {
    FakeHost host;
    PDEColorSpace rgb = host.addColorSpace({.name = "DeviceRGB", .components = 3});
    PageImage image = fakePageImage(host, rgb, 1000, 100, 8, noisyRows(1000 * 100 * 3));
    // clang-format off
    struct Expect { Compression compression; std::uint32_t tag; bool predictor; };
    const Expect expected[] = {
        {Compression::Deflate,  8,     true},
        {Compression::Lzw,      5,     true},
        {Compression::PackBits, 32773, false},
    };
    // clang-format on
    for (const Expect& e : expected) {
        const Written out = writeWith(saveAsTiff, image, compressionFlags(e.compression), "c.tif");
        ASSERT_EQ(out.result, kSaveWritten);
        EXPECT_EQ(tiffEntry(out.bytes, 259).first, e.tag);
        EXPECT_EQ(tiffEntry(out.bytes, 278).first, 21u);  // 65536 / 3000 bytes a row
        EXPECT_EQ(tiffEntry(out.bytes, 273).second, 5u);  // 100 rows in strips of 21
        EXPECT_EQ(tiffEntry(out.bytes, 279).second, 5u);
        EXPECT_EQ(tiffEntry(out.bytes, 317).first, e.predictor ? 2u : 0u);
    }
}

}  // namespace
