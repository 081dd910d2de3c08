// Decoded samples: every filter gives back what the fixture encoded, the stream always
// delivers exactly dataLength bytes, and absurd images stay harmless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "tests/viewer/ViewerTestUtil.h"

namespace {

using testsupport::Encoding;
using testsupport::ImageSpec;
using testsupport::PdfBuilder;
using testsupport::TempDir;
using viewertest::readAll;

// The same seed gives the same bytes on each run, so a failure can be repeated and the expected
// samples need not be stored.
std::vector<std::uint8_t> noise(std::size_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> out(n);
    for (auto& b : out) {
        // The arithmetic has to stay unsigned: it wraps modulo 2^32 by definition, where a signed
        // overflow would be undefined. The bytes are taken from the upper bits because the low
        // bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        // Runs of equal bytes now and then, so run-length and LZW codes get exercised.
        b = static_cast<std::uint8_t>((seed >> 16) % 7 == 0 ? 0x55 : seed >> 24);
    }
    return out;
}

// Smooth content, where a JPEG stays close to its input.
std::vector<std::uint8_t> gradient(int width, int height, int components) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c) {
                // The steps are small enough that a 37 x 23 image never reaches the clamp: its
                // last pixel (36, 22) gets 216, 220, 232 and 128. In a larger image the clamp
                // makes a channel go flat at 255, where a plain cast would wrap to 0 and add a
                // hard edge that a JPEG reproduces badly.
                int value = c == 0 ? x * 6 : c == 1 ? y * 10 : c == 2 ? (x + y) * 4 : 128;
                out.push_back(static_cast<std::uint8_t>(std::min(value, 255)));
            }
        }
    }
    return out;
}

struct FilterCase {
    const char* name;
    Encoding encoding;
    // Inline cases use the short names PDF allows inside a content stream, such as /G for
    // /DeviceGray; the others use the full names.
    const char* colorSpace;
    int components;
    int bpc;
    bool inlineImage;
    // Zero has two effects: specFor() fills the image with noise, and the test demands identical
    // bytes. A positive value selects the smooth gradient and a bounded difference.
    int tolerance;  // largest sample difference allowed (lossy codecs)
};

ImageSpec specFor(const FilterCase& c) {
    ImageSpec recipe;
    recipe.width = 37;  // odd, so sub-byte rows end in padding bits
    recipe.height = 23;
    recipe.colorSpace = c.colorSpace;
    recipe.components = c.components;
    recipe.bitsPerComponent = c.bpc;
    recipe.encoding = c.encoding;
    // Rows are rounded up to whole bytes. At 1 bit gray, 37 pixels give (37 + 7) / 8 = 5 bytes
    // with 3 padding bits, so the image is 5 * 23 = 115 bytes; at 16 bit RGB a row takes 222. The
    // cast comes first so that the product is computed as std::size_t.
    std::size_t rowBytes = (static_cast<std::size_t>(recipe.width) * c.components * c.bpc + 7) / 8;
    // gradient() writes one byte per component, so a case with a tolerance must have 8 bits per
    // component. Noise is sized from the row bytes and works at any depth; it fills the padding
    // bits too, so the exact comparison covers them.
    recipe.samples = c.tolerance > 0 ? gradient(recipe.width, recipe.height, c.components)
                                     : noise(rowBytes * recipe.height, 7);
    return recipe;
}

class SampleDecode : public ::testing::TestWithParam<FilterCase> {};

TEST_P(SampleDecode, DeliversTheEncodedSamples) {
    const FilterCase& c = GetParam();
    TempDir dir;
    ImageSpec recipe = specFor(c);
    // Both helpers take the same recipe; what differs is whether the image is an object of its own
    // or sits in the page's content stream, which is what external reports below.
    auto opened = c.inlineImage ? viewertest::openSingleInlineImage(dir, recipe)
                                : viewertest::openSingleImage(dir, recipe);
    ASSERT_NE(opened.image, nullptr);
    const auto& image = *opened.image;
    EXPECT_EQ(image.external, !c.inlineImage);
    EXPECT_EQ(image.bitsPerComponent, c.bpc);
    // Fatal, like the size check after reading: the loop further down indexes both vectors with
    // one counter and would run past the shorter one.
    ASSERT_EQ(image.dataLength, recipe.samples.size());

    auto samples = readAll(image);
    ASSERT_EQ(samples.size(), recipe.samples.size());
    if (c.tolerance == 0) {
        EXPECT_EQ(samples, recipe.samples);
        return;
    }
    // Only the largest difference is kept, so a codec that strays gives one failure with the worst
    // value and not one for each sample.
    int worst = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        worst = std::max(worst, std::abs(int(samples[i]) - int(recipe.samples[i])));
    }
    EXPECT_LE(worst, c.tolerance);
}

// JPX appears only among the image objects, since PDF does not allow that filter for inline
// images. Its cases have tolerance 0, so the fixture's encoding must be lossless, while DCT may be
// off by up to 12 per sample.
INSTANTIATE_TEST_SUITE_P(
    Filters, SampleDecode,
    ::testing::Values(
        FilterCase{"RawGray8", Encoding::Raw, "/DeviceGray", 1, 8, false, 0},
        FilterCase{"FlateRgb8", Encoding::Flate, "/DeviceRGB", 3, 8, false, 0},
        FilterCase{"FlatePngRgb8", Encoding::FlatePng, "/DeviceRGB", 3, 8, false, 0},
        FilterCase{"FlatePngGray4", Encoding::FlatePng, "/DeviceGray", 1, 4, false, 0},
        FilterCase{"FlatePngRgb16", Encoding::FlatePng, "/DeviceRGB", 3, 16, false, 0},
        FilterCase{"FlateTiffCmyk8", Encoding::FlateTiff, "/DeviceCMYK", 4, 8, false, 0},
        FilterCase{"LzwGray8", Encoding::LZW, "/DeviceGray", 1, 8, false, 0},
        FilterCase{"RunLengthRgb8", Encoding::RunLength, "/DeviceRGB", 3, 8, false, 0},
        FilterCase{"AsciiHexGray1", Encoding::ASCIIHex, "/DeviceGray", 1, 1, false, 0},
        FilterCase{"Ascii85Gray2", Encoding::ASCII85, "/DeviceGray", 1, 2, false, 0},
        FilterCase{"RawRgb16", Encoding::Raw, "/DeviceRGB", 3, 16, false, 0},
        FilterCase{"DctGray", Encoding::DCT, "/DeviceGray", 1, 8, false, 12},
        FilterCase{"DctRgb", Encoding::DCT, "/DeviceRGB", 3, 8, false, 12},
        FilterCase{"DctCmyk", Encoding::DCT, "/DeviceCMYK", 4, 8, false, 12},
        FilterCase{"JpxGray", Encoding::JPX, "/DeviceGray", 1, 8, false, 0},
        FilterCase{"JpxRgb", Encoding::JPX, "/DeviceRGB", 3, 8, false, 0},
        FilterCase{"InlineRawCmyk8", Encoding::Raw, "/CMYK", 4, 8, true, 0},
        FilterCase{"InlineFlateRgb8", Encoding::Flate, "/RGB", 3, 8, true, 0},
        FilterCase{"InlinePngGray8", Encoding::FlatePng, "/G", 1, 8, true, 0},
        FilterCase{"InlineLzwGray4", Encoding::LZW, "/G", 1, 4, true, 0},
        FilterCase{"InlineRunLengthGray8", Encoding::RunLength, "/G", 1, 8, true, 0},
        FilterCase{"InlineAsciiHexGray1", Encoding::ASCIIHex, "/G", 1, 1, true, 0},
        FilterCase{"InlineAscii85Rgb8", Encoding::ASCII85, "/RGB", 3, 8, true, 0},
        FilterCase{"InlineDctRgb", Encoding::DCT, "/RGB", 3, 8, true, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SampleDecode, JpxWithoutColorSpaceTakesTheCodestreamSpace) {
    TempDir dir;
    ImageSpec recipe;
    recipe.width = 9;
    recipe.height = 4;
    recipe.colorSpace = "";
    recipe.components = 3;
    recipe.encoding = Encoding::JPX;
    // Three bytes for each of 9 x 4 pixels, 108 in all. Noise is usable because the JPX samples
    // are expected back exactly.
    recipe.samples = noise(9 * 4 * 3, 3);
    auto opened = viewertest::openSingleImage(dir, recipe);
    ASSERT_NE(opened.image, nullptr);
    ASSERT_NE(opened.image->colorSpace, nullptr);
    EXPECT_EQ(opened.image->colorSpace->family, "DeviceRGB");
    EXPECT_EQ(opened.image->colorSpace->components, 3);
    EXPECT_EQ(opened.image->bitsPerComponent, 8);
    EXPECT_EQ(readAll(*opened.image), recipe.samples);
}

TEST(SampleDecode, DecodeArrayIsReportedButNotApplied) {
    TempDir dir;
    ImageSpec recipe;
    recipe.width = 4;
    // This array swaps black and white in a gray image. If the reader applied it, the samples 0,
    // 10, 200, 255 would come back as 255, 245, 55, 0; they must arrive unchanged, with the array
    // reported beside them for the caller to use.
    recipe.decode = "[1 0]";
    recipe.extraEntries = "/Interpolate true /Intent /Perceptual";
    recipe.samples = {0, 10, 200, 255};
    auto opened = viewertest::openSingleImage(dir, recipe);
    ASSERT_NE(opened.image, nullptr);
    EXPECT_EQ(opened.image->decode(), (std::vector<float>{1, 0}));
    EXPECT_TRUE(opened.image->interpolate);
    EXPECT_EQ(opened.image->intent(), "Perceptual");
    EXPECT_EQ(readAll(*opened.image), recipe.samples);
}

// An image stream given byte for byte: "<< dict >>" with data.
viewertest::OpenedImage openRawStream(const TempDir& dir, const std::string& dict,
                                      const std::string& data) {
    // Unlike the recipe helpers, nothing here is derived or checked: the dictionary entries may
    // contradict the data, which is what the damaged and absurd cases need.
    PdfBuilder pdf;
    std::string image = pdf.addStream("<< /Type /XObject /Subtype /Image " + dict + " >>", data);
    pdf.addPage("/Im0 Do", testsupport::resources({{"Im0", image}}));
    auto file = dir.file("raw.pdf");
    pdf.save(file);
    // The image is a pointer obtained from the loaded content, so the document and the content are
    // handed back along with it and must be kept while it is in use.
    viewertest::OpenedImage opened;
    opened.doc = viewer::pdf::PdfDocument::open(file.string());
    opened.content = opened.doc->loadContent(0);
    auto images = viewertest::imagesOf(*opened.content);
    // Anything but exactly one image on the page gives null, so callers check the pointer before
    // using it.
    opened.image = images.size() == 1 ? images[0] : nullptr;
    return opened;
}

TEST(SampleDecode, ShortDataArePaddedWithZerosAndLongDataCut) {
    TempDir dir;
    ImageSpec recipe;
    recipe.width = 64;
    recipe.height = 64;
    recipe.samples = noise(64 * 64, 11);
    recipe.encoding = Encoding::Flate;
    // Encoding separately from building the file gives the test the compressed bytes, which it can
    // then cut at will.
    std::string flate = testsupport::encodeSamples(recipe).bytes;
    const std::string dict = "/Width 64 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8";

    auto cut =
        openRawStream(dir, dict + " /Filter /FlateDecode", flate.substr(0, flate.size() / 2));
    ASSERT_NE(cut.image, nullptr);
    auto samples = readAll(*cut.image, 1000);
    ASSERT_EQ(samples.size(), 64u * 64u);
    // What decoded is right; everything after it is zero.
    std::size_t good = 0;
    // Where the decoder stopped is not known in advance, so it is measured as the length of the
    // prefix that matches the input.
    while (good < samples.size() && samples[good] == recipe.samples[good]) {
        ++good;
    }
    // Both bounds are needed: zero good samples would mean nothing was decoded, and a full match
    // would mean the cut had no effect.
    EXPECT_GT(good, 0u);
    EXPECT_LT(good, samples.size());
    // The matching prefix is only an estimate of where decoding stopped, so the 64 samples after
    // it are left unchecked; from there on nothing but padding is accepted.
    for (std::size_t i = good + 64; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i], 0) << "at " << i;
    }

    // Unfiltered data of 100 bytes for 4096 samples: index 99 is the last real byte and index 100
    // the first padded one.
    auto shortRaw = openRawStream(dir, dict, std::string(100, '\x07'));
    auto padded = readAll(*shortRaw.image);
    ASSERT_EQ(padded.size(), 64u * 64u);
    EXPECT_EQ(padded[99], 7);
    EXPECT_EQ(padded[100], 0);

    // The stream holds 4596 bytes, 500 more than the image needs; the surplus must not be
    // delivered.
    auto longRaw = openRawStream(dir, dict, std::string(64 * 64 + 500, '\x09'));
    EXPECT_EQ(readAll(*longRaw.image).size(), 64u * 64u);
}

struct DamageCase {
    const char* name;
    // The word none makes the test write an image object without a stream; any other value is
    // appended to the size and space entries.
    std::string dict;  // entries after the image's size and space; empty: no stream at all
    // Null for the case without a stream, so it may be called only on the other branch: calling an
    // empty std::function throws.
    std::function<std::string(const std::string& flate)> data;  // from the image's Flate bytes
    // Matched as a part of the message, so an entry may stop at an opening bracket and leave out
    // the detail that follows it.
    const char* damage;  // what damage() says once everything is read; empty: nothing
};

class SampleDamage : public ::testing::TestWithParam<DamageCase> {};

// Zeros that stand for data are reported, and only once they have been delivered.
TEST_P(SampleDamage, SaysWhyZerosStandForData) {
    const DamageCase& c = GetParam();
    TempDir dir;
    ImageSpec recipe;
    recipe.width = 256;  // several of MuPDF's decoding buffers
    recipe.height = 64;
    recipe.samples = noise(256 * 64, 5);
    recipe.encoding = Encoding::Flate;
    const std::string flate = testsupport::encodeSamples(recipe).bytes;
    const std::string dict = "/Width 256 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8 ";
    viewertest::OpenedImage opened;
    if (c.dict == "none") {
        PdfBuilder pdf;
        // A bare dictionary object, so the image has a size and a colour space but no data at all.
        // openRawStream() cannot make this, as it always adds a stream.
        std::string image = pdf.add("<< /Type /XObject /Subtype /Image " + dict + ">>");
        pdf.addPage("/Im0 Do", testsupport::resources({{"Im0", image}}));
        pdf.save(dir.file("raw.pdf"));
        opened.doc = viewer::pdf::PdfDocument::open(dir.file("raw.pdf").string());
        opened.content = opened.doc->loadContent(0);
        opened.image = viewertest::imagesOf(*opened.content).at(0);
    } else {
        opened = openRawStream(dir, dict + c.dict, c.data(flate));
    }
    ASSERT_NE(opened.image, nullptr);
    auto stream = opened.image->openSamples();
    // A first read of 16 bytes stays within the real data of each case that has a stream; the
    // shortest has 100 bytes. Damage must therefore still be empty, even though the file is
    // already broken further on.
    std::vector<std::uint8_t> buffer(16);
    ASSERT_EQ(stream->read(buffer.data(), buffer.size()), buffer.size());
    if (c.dict != "none") {
        EXPECT_EQ(stream->damage(), "") << "nothing padded yet";
    }
    buffer.resize(recipe.samples.size());
    // The request is for 16384 bytes, but 16 are already gone: the read must return 16368, which
    // also shows that the stream ends at the image's size and does not start over.
    EXPECT_EQ(stream->read(buffer.data(), buffer.size()), recipe.samples.size() - 16u);
    if (*c.damage == '\0') {
        EXPECT_EQ(stream->damage(), "");
    } else {
        // Checked only after the last byte was read, because the reason is reported once padding
        // has been delivered.
        EXPECT_NE(stream->damage().find(c.damage), std::string::npos) << stream->damage();
    }
}

// The image needs 16384 bytes: 20000 is too long and no damage, 100 is too short and is. Raw data
// that run out and Flate data that stop decoding give different messages.
INSTANTIATE_TEST_SUITE_P(
    Data, SampleDamage,
    ::testing::Values(
        DamageCase{"ExactLength", "/Filter /FlateDecode", [](const std::string& f) { return f; },
                   ""},
        DamageCase{"LongerThanNeeded", "",
                   [](const std::string&) { return std::string(20000, 'x'); }, ""},
        DamageCase{"EndingEarly", "", [](const std::string&) { return std::string(100, 'x'); },
                   "its data end early; the rest is zeros"},
        DamageCase{"FlateCutShort", "/Filter /FlateDecode",
                   [](const std::string& f) { return f.substr(0, f.size() / 2); },
                   "its data stop decoding ("},
        DamageCase{"FlateGarbledHalfway", "/Filter /FlateDecode",
                   [](const std::string& f) {
                       std::string bad = f;
                       // The first half stays intact, so decoding starts normally and the first 16
                       // samples are real; the failure comes later, in the overwritten part.
                       for (std::size_t i = bad.size() / 2; i < bad.size(); ++i) {
                           bad[i] = static_cast<char>(0xFF);
                       }
                       return bad;
                   },
                   "its data stop decoding ("},
        DamageCase{"NoStreamAtAll", "none", nullptr, "it has no data; every sample is zero"}),
    [](const auto& info) { return std::string(info.param.name); });

// Serves two suites: images whose size comes to nothing, and images whose size is huge but whose
// data cannot be decoded.
struct AbsurdCase {
    const char* name;
    const char* dict;
    std::uint64_t dataLength;
};

class AbsurdImage : public ::testing::TestWithParam<AbsurdCase> {};

TEST_P(AbsurdImage, KeepsItsAttributesAndDeliversOnlyZeros) {
    // The pixel limit is lifted while this object lives, so that the outcome depends on the size
    // arithmetic and the decoder and not on the limit.
    viewertest::ScopedDecodeLimits lifted(viewertest::withoutPixelLimit());
    TempDir dir;
    auto opened = openRawStream(dir, GetParam().dict, "\x01\x02\x03\x04");
    ASSERT_NE(opened.image, nullptr);
    EXPECT_EQ(opened.image->dataLength, GetParam().dataLength);
    auto stream = opened.image->openSamples();
    // Filled with a value other than zero, so that a zero found later must have been written by
    // the read.
    std::vector<std::uint8_t> head(4096, 0xEE);
    std::size_t n = stream->read(head.data(), head.size());
    // A read gives the smaller of the request and the image's length, which is 0 for the sizes
    // listed below. The type is spelled out because std::size_t and std::uint64_t need not be the
    // same type, and std::min takes only one.
    EXPECT_EQ(n, std::min<std::uint64_t>(head.size(), GetParam().dataLength));
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(head[i], 0) << "at " << i;
    }
}

// Sizes that make no sense report a length of 0 instead of a wrapped number. The last case would
// need about 2^31 * 2^31 * 8 = 2^65 bytes, more than 64 bits can hold; 3 is not a depth PDF
// allows.
INSTANTIATE_TEST_SUITE_P(
    Sizes, AbsurdImage,
    ::testing::Values(
        AbsurdCase{"ZeroWidth", "/Width 0 /Height 10 /ColorSpace /DeviceGray /BitsPerComponent 8",
                   0},
        AbsurdCase{"NegativeHeight",
                   "/Width 10 /Height -5 /ColorSpace /DeviceGray /BitsPerComponent 8", 0},
        AbsurdCase{"ThreeBits", "/Width 10 /Height 10 /ColorSpace /DeviceGray /BitsPerComponent 3",
                   0},
        AbsurdCase{"Overflowing",
                   "/Width 2147483647 /Height 2147483647 /ColorSpace /DeviceCMYK "
                   "/BitsPerComponent 16",
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

class UndecodableImage : public ::testing::TestWithParam<AbsurdCase> {};

// A huge claim over 4 bytes that decode to nothing: refused when opened, without allocating
// what the claim would need.
TEST_P(UndecodableImage, IsRefusedWhenOpened) {
    viewertest::ScopedDecodeLimits lifted(viewertest::withoutPixelLimit());
    TempDir dir;
    auto opened = openRawStream(dir, GetParam().dict, "\x01\x02\x03\x04");
    ASSERT_NE(opened.image, nullptr);
    // The length still reports the full claim: loading the page does not try the data, and the
    // refusal comes only from openSamples().
    EXPECT_EQ(opened.image->dataLength, GetParam().dataLength);
    try {
        opened.image->openSamples();
        ADD_FAILURE() << "opened";
    } catch (const viewer::pdf::PdfError& e) {
        EXPECT_NE(std::string(e.what()).find("the image data cannot be decoded"), std::string::npos)
            << e.what();
    }
}

// The claims are about 166 million and 30 billion bytes. The second does not fit in 32 bits, so
// the products are computed with ull factors.
INSTANTIATE_TEST_SUITE_P(
    Claims, UndecodableImage,
    ::testing::Values(AbsurdCase{"HugeJpegClaim",
                                 "/Width 7300 /Height 7600 /ColorSpace /DeviceRGB "
                                 "/BitsPerComponent 8 /Filter /DCTDecode",
                                 7300ull * 7600ull * 3ull},
                      AbsurdCase{"HugeFlateClaim",
                                 "/Width 100000 /Height 100000 /ColorSpace /DeviceRGB "
                                 "/BitsPerComponent 8 /Filter /FlateDecode",
                                 100000ull * 100000ull * 3ull}),
    [](const auto& info) { return std::string(info.param.name); });

// The samples are never opened here: width 0 and depth 3 must be reported as written, not replaced
// by usable values, even though such an image has no data to deliver.
TEST(SampleDecode, AbsurdAttributesAreKeptAsFound) {
    TempDir dir;
    auto opened = openRawStream(
        dir, "/Width 0 /Height 10 /ColorSpace /DeviceGray /BitsPerComponent 3", "abcd");
    ASSERT_NE(opened.image, nullptr);
    EXPECT_EQ(opened.image->width, 0);
    EXPECT_EQ(opened.image->height, 10);
    EXPECT_EQ(opened.image->bitsPerComponent, 3);
}

}  // namespace
