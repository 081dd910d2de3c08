// Reading an image's decoded samples row by row.
#include <gtest/gtest.h>

#include "plugin/images/PageImage.h"
#include "tests/support/FakeHost.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds one-image fixtures in a fake host and checks how PageImage sizes, reads, inverts and
// expands rows of samples. imageOf registers the element and reads its attributes; readAllRows
// then opens the stream, reads the rows from the first to the last and closes it. Unpacking is
// tested apart from the stream, on packed bytes handed over directly. The expected row length is
// the decoded length divided by the height where that exceeds what the geometry needs, and the
// geometry's length otherwise.
PageImage imageOf(FakeHost& host, const char* space, int components, int width, int height,
                  int bits, Bytes data, PDEImageAttrs* attrsIn = nullptr) {
    // A caller's attrsIn replaces the record built from width, height and bits, so it must already
    // carry the geometry; the three arguments are then ignored.
    PDEImageAttrs attrs = attrsIn ? *attrsIn : fakeImageAttrs(width, height, bits);
    PDEImage element = host.addImage({.attrs = attrs,
                                      .colorSpace = host.addColorSpace({space, components}),
                                      .data = std::move(data)});
    PageImage image;
    // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function; a
    // failure is recorded and the image is still returned.
    EXPECT_TRUE(image.readAttributes(element));
    return image;
}

// Reads every row as the renderer and the writers do.
std::vector<Bytes> readAllRows(PageImage& image) {
    std::vector<Bytes> rows;
    image.openDataStream();
    const std::uint32_t length = image.rowByteCount();
    for (int y = 0; y < image.height; ++y) {
        // The 0xAA fill makes a byte that readRow leaves alone show up in the comparison, so zeros
        // at the end of a short row must have been written by readRow.
        Bytes row(length, 0xAA);
        image.readRow(row.data(), length);
        rows.push_back(row);
    }
    image.closeDataStream();
    return rows;
}

// One row of packed samples and its expansion. The scale is the factor that takes the largest
// sample to 255: 255 for 1 bit, 85 for 2 bits (3 * 85), 17 for 4 bits (15 * 17), and 1 for 8 and
// 16 bits, whose unpacked samples already fill a byte.
struct UnpackCase {
    const char* space;
    int components;
    int width;
    int bits;
    Bytes packed;
    std::uint32_t rowBytes;
    Bytes unpacked;  // what unpackRow writes; the rest of the buffer stays 0xEE
    std::uint8_t scale;
};

class Unpack : public ::testing::TestWithParam<UnpackCase> {};

TEST_P(Unpack, ExpandsOneByteperSample) {
    FakeHost host;
    const UnpackCase& c = GetParam();
    PageImage image = imageOf(host, c.space, c.components, c.width, 1, c.bits, c.packed);
    EXPECT_EQ(image.rowByteCount(), c.rowBytes);
    EXPECT_EQ(image.sampleScale(), c.scale);
    // Eight spare pixels leave room to see writes past the expected end: the 10 one-bit samples
    // get 18 bytes, of which 16 are written and the last 2 must keep 0xEE.
    Bytes unpacked(static_cast<std::size_t>(c.components) * (c.width + 8), 0xEE);
    image.unpackRow(c.packed.data(), unpacked.data());
    EXPECT_EQ(Bytes(unpacked.begin(), unpacked.begin() + c.unpacked.size()), c.unpacked);
    for (std::size_t i = c.unpacked.size(); i < unpacked.size(); ++i) {
        ASSERT_EQ(unpacked[i], 0xEE) << "byte " << i << " written";
    }
    // The buffers the writers and the renderer allocate for it are this long.
    EXPECT_LE(c.unpacked.size(), image.unpackedRowBytes());
}

// Below 8 bits whole packed bytes are expanded, so more samples can be written than the row has: 3
// two-bit pixels still give 4 values, the last taken from the padding bits. A buffer of exactly
// width times components would be overrun.
INSTANTIATE_TEST_SUITE_P(
    Depths, Unpack,
    ::testing::Values(
        // 10 one-bit samples: 2 bytes read, 16 written
        UnpackCase{"DeviceGray",
                   1,
                   10,
                   1,
                   {0b10110000, 0b01000000},
                   2,
                   {1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
                   255},
        UnpackCase{"DeviceGray", 1, 4, 2, {0b11100100}, 1, {3, 2, 1, 0}, 85},
        UnpackCase{"DeviceGray", 1, 3, 2, {0b11100100}, 1, {3, 2, 1, 0}, 85},
        // 4-bit RGB, 3 pixels: n = 9, 5 bytes read and 10 samples written
        UnpackCase{"DeviceRGB",
                   3,
                   3,
                   4,
                   {0x01, 0x23, 0x45, 0x67, 0x80},
                   5,
                   {0, 1, 2, 3, 4, 5, 6, 7, 8, 0},
                   17},
        UnpackCase{"DeviceCMYK", 4, 5, 8,
                   Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 20,
                   Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 1},
        // 16 bits: the high byte of each sample
        UnpackCase{
            "DeviceRGB", 3, 1, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}, 6, {0x12, 0xAB, 0xFF}, 1},
        // no pixels: nothing written
        UnpackCase{"DeviceGray", 1, 0, 8, {}, 0, {}, 1}));

// At 5 bits per sample the 3 samples come out as 0 although the packed bits are all set, and the
// fourth byte stays untouched: here just the row's own samples are written.
TEST(Unpack, AnUnusualDepthGivesZeros) {
    FakeHost host;
    PageImage image = imageOf(host, "DeviceGray", 1, 3, 1, 5, {0xFF, 0xFF});
    Bytes packed{0xFF, 0xFF};
    Bytes unpacked(11, 0xEE);
    image.unpackRow(packed.data(), unpacked.data());
    EXPECT_EQ(Bytes(unpacked.begin(), unpacked.begin() + 4), (Bytes{0, 0, 0, 0xEE}));
}

TEST(SampleAccess, OpensWithFlagsZeroAndClosesTheStream) {
    FakeHost host;
    PageImage image = imageOf(host, "DeviceGray", 1, 2, 2, 8, {1, 2, 3, 4});
    const auto rows = readAllRows(image);
    EXPECT_EQ(rows, (std::vector<Bytes>{{1, 2}, {3, 4}}));
    EXPECT_EQ(host.lastDataStmFlags(), 0u);
    // Both rows come from a single opening of the stream, and closeDataStream leaves none open.
    EXPECT_EQ(host.streamsOpened(), 1);
    EXPECT_EQ(host.openStreams(), 0);
}

TEST(SampleAccess, RowByteCountDividesTheDecodedLengthByHeight) {
    FakeHost host;
    // 3 bytes of geometry per row, 8 bytes per row in the data: the remainder is never read
    PageImage image = imageOf(host, "DeviceRGB", 3, 1, 2, 8, Bytes(17, 9));
    EXPECT_EQ(image.rowByteCount(), 8u);
}

TEST(SampleAccess, AShortStreamGivesWholeRowsEndingInZeros) {
    FakeHost host;
    // 2 rows of 3 bytes expected, 4 delivered
    PageImage image = imageOf(host, "DeviceRGB", 3, 1, 2, 8, {10, 20, 30, 40});
    // The 4 bytes delivered would make 2 per row, so the geometry's 3 wins. The second row then
    // has one real byte and two zeros.
    EXPECT_EQ(image.rowByteCount(), 3u);
    EXPECT_EQ(readAllRows(image), (std::vector<Bytes>{{10, 20, 30}, {40, 0, 0}}));
}

TEST(SampleAccess, AnEmptyStreamReadsAsZeros) {
    FakeHost host;
    PageImage image = imageOf(host, "DeviceGray", 1, 9, 2, 1, {});
    // Nine one-bit samples need 2 bytes, a length that comes from the geometry alone as there is
    // no data to divide.
    EXPECT_EQ(image.rowByteCount(), 2u);
    EXPECT_EQ(readAllRows(image), (std::vector<Bytes>{{0, 0}, {0, 0}}));
}

TEST(SampleAccess, ZeroHeightOrWidthDoesNotDivideByZero) {
    FakeHost host;
    PageImage noRows = imageOf(host, "DeviceGray", 1, 10, 0, 8, {1, 2, 3});
    // With no height to divide by, the 3 bytes of data are disregarded and the length is 10
    // samples of one byte.
    EXPECT_EQ(noRows.rowByteCount(), 10u);
    EXPECT_TRUE(readAllRows(noRows).empty());
    PageImage noColumns = imageOf(host, "DeviceGray", 1, 0, 3, 8, {});
    EXPECT_EQ(noColumns.rowByteCount(), 0u);
}

TEST(SampleAccess, AnAbsurdRowIsRefused) {
    FakeHost host;
    // Four 16-bit components make 8 bytes per pixel, about 2^34 bytes for this width. That is more
    // than 32 bits can hold, so an exception is expected instead of a wrapped, far too small
    // length.
    PageImage image = imageOf(host, "DeviceCMYK", 4, 0x7fffffff, 1, 16, {});
    EXPECT_THROW(image.rowByteCount(), ASException);
}

// A row read through a decode array with one pair per component. A pair of {1, 0} inverts that
// component's samples while they are still packed, so the expected bytes keep the layout of the
// data.
struct InvertCase {
    const char* space;
    int components;
    int width;
    int bits;
    std::vector<std::pair<double, double>> decode;
    Bytes data;  // one row
    Bytes read;  // what readRow delivers
};

class Invert : public ::testing::TestWithParam<InvertCase> {};

TEST_P(Invert, ReadRowDeliversPageValues) {
    FakeHost host;
    const InvertCase& c = GetParam();
    PDEImageAttrs attrs = fakeImageAttrs(c.width, 1, c.bits);
    for (std::size_t i = 0; i < c.decode.size(); ++i) {
        setFakeDecode(attrs, static_cast<int>(i), c.decode[i].first, c.decode[i].second);
    }
    PageImage image = imageOf(host, c.space, c.components, c.width, 1, c.bits, c.data, &attrs);
    EXPECT_EQ(readAllRows(image), std::vector<Bytes>{c.read});
}

// The green case shows that the inversion follows components across byte borders: the samples 1 2
// 3 4 5 6 have green at 2 and 5, which become D and A, in the low half of the first byte and the
// high half of the last.
INSTANTIATE_TEST_SUITE_P(
    Decodes, Invert,
    ::testing::Values(
        // 1-bit scan with [1 0]: every sample bit flips, the 2 padding bits do not
        InvertCase{"DeviceGray", 1, 6, 1, {{1, 0}}, {0b10100000}, {0b01011100}},
        // CMYK JPEG with [1 0 1 0 1 0 1 0]
        InvertCase{"DeviceCMYK",
                   4,
                   1,
                   8,
                   {{1, 0}, {1, 0}, {1, 0}, {1, 0}},
                   {0, 55, 200, 255},
                   {255, 200, 55, 0}},
        // only green inverted, 4 bits per sample
        InvertCase{
            "DeviceRGB", 3, 2, 4, {{0, 1}, {1, 0}, {0, 1}}, {0x12, 0x34, 0x56}, {0x1D, 0x34, 0xA6}},
        // 16 bits: both bytes of the sample
        InvertCase{"DeviceGray", 1, 1, 16, {{1, 0}}, {0x12, 0x34}, {0xED, 0xCB}},
        // other arrays stay raw
        InvertCase{"DeviceGray", 1, 2, 8, {{0.2, 0.8}}, {7, 9}, {7, 9}}));

// The missing byte is filled with 0 before the inversion, not after it, so it reads as 255, while
// the delivered 5, 6 and 7 become 250, 249 and 248.
TEST(SampleAccess, ShortRowsOfAnInvertedImageReadLikeHostPadding) {
    FakeHost host;
    PDEImageAttrs attrs = fakeImageAttrs(2, 2, 8);
    setFakeDecode(attrs, 0, 1, 0);
    PageImage image = imageOf(host, "DeviceGray", 1, 2, 2, 8, {5, 6, 7}, &attrs);
    EXPECT_EQ(readAllRows(image), (std::vector<Bytes>{{250, 249}, {248, 255}}));
}

TEST(SampleAccess, ReadFailuresPropagate) {
    FakeHost host;
    PageImage image = imageOf(host, "DeviceGray", 1, 2, 2, 8, {1, 2, 3, 4});
    image.openDataStream();
    // The failure is set only after the stream is open, so the exception can come from nothing but
    // the read itself.
    host.failOn("ASStmRead");
    std::uint8_t row[2];
    EXPECT_THROW(image.readRow(row, 2), ASException);
}

}  // namespace
