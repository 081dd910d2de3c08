// JPEG 2000 images deliver what they store: the indices of an Indexed image (not the file's
// own palette applied to them) and colour as stored beside an alpha channel (never multiplied
// by it), checked against Pillow's decode of the same data.
#include <gtest/gtest.h>

#include "tests/support/JpxFixtures.h"
#include "tests/support/Subprocess.h"
#include "tests/viewer/ViewerTestUtil.h"
#include "viewer/pdf/MuContext.h"

namespace {

using testsupport::Jp2Header;
using testsupport::JpxImage;
using testsupport::PdfBuilder;
using testsupport::TempDir;
using viewertest::readAll;

// One decode as Pillow gives it: its mode name, then one byte per channel with the channels of a
// pixel side by side.
struct Decoded {
    std::string mode;
    std::vector<std::uint8_t> samples;
};

// Pillow's (openjpeg's own) reading of a JP2 file or a bare codestream.
Decoded pillowDecode(const std::filesystem::path& file) {
    // The script prints two lines, the mode and then the pixel bytes in hex, so binary samples
    // come through a text pipe unchanged.
    auto result =
        testsupport::runProcess({ORLENTA_PYTHON, "-c",
                                 "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                                 "print(im.mode)\nprint(im.tobytes().hex())\n",
                                 file.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    Decoded out;
    auto newline = result.out.find('\n');
    out.mode = result.out.substr(0, newline);
    // Two hex digits make one sample. Testing i + 1 leaves out the newline that ends the output:
    // in "L\n40ff\n" (7 characters) i takes 2 and 4, and stops at 6.
    for (std::size_t i = newline + 1; i + 1 < result.out.size(); i += 2) {
        out.samples.push_back(
            static_cast<std::uint8_t>(std::stoi(result.out.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// The colour channels MuPDF's own JPX loader makes of the data.
int mupdfJpxChannels(const std::string& data) {
    fz_pixmap* pixmap = nullptr;
    viewer::pdf::guarded([&](fz_context* ctx) {
        pixmap = fz_load_jpx(ctx, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                             nullptr);
    });
    fz_context* ctx = viewer::pdf::muContext();
    // fz_pixmap_components counts an alpha plane too, so it is subtracted to leave the colour
    // channels alone.
    int channels = fz_pixmap_components(ctx, pixmap) - fz_pixmap_alpha(ctx, pixmap);
    fz_drop_pixmap(ctx, pixmap);
    return channels;
}

// A one-image page whose XObject holds data under /JPXDecode with the given dictionary entries.
viewertest::OpenedImage openJpx(const TempDir& dir, const std::string& entries,
                                const std::string& data) {
    PdfBuilder pdf;
    std::string image = pdf.addStream(
        "<< /Type /XObject /Subtype /Image /Filter /JPXDecode " + entries + " >>", data);
    pdf.addPage("q 100 0 0 100 0 0 cm /Im0 Do Q", testsupport::resources({{"Im0", image}}));
    auto file = dir.file("jpx.pdf");
    pdf.save(file);
    // The document, the page content and the image are returned together because image only points
    // into content.
    viewertest::OpenedImage opened;
    opened.doc = viewer::pdf::PdfDocument::open(file.string());
    opened.content = opened.doc->loadContent(0);
    auto images = viewertest::imagesOf(*opened.content);
    // Null unless the page yields exactly one image, so each test asserts on it before use.
    opened.image = images.size() == 1 ? images[0] : nullptr;
    return opened;
}

// The size the dictionary declares, which a test may set apart from the codestream's own.
std::string size(int width, int height) {
    return "/Width " + std::to_string(width) + " /Height " + std::to_string(height);
}

// Values stay in 0 to modulo - 1, so a modulo up to 256 fits a byte. The i / 7 term shifts the
// sequence every seven samples: with modulo 6 and step 5 it runs 0 5 4 3 2 1 0, then 0 5 again.
std::vector<std::uint8_t> pattern(std::size_t n, int modulo, int step) {
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>((i * step + i / 7) % modulo);
    }
    return out;
}

// Keeps every channel but the last of each pixel.
std::vector<std::uint8_t> withoutLastChannel(const std::vector<std::uint8_t>& samples,
                                             int channels) {
    // Position modulo channels gives the channel: with 4 channels, samples 0, 1, 2, 4, 5, 6 stay
    // and 3 and 7 go.
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (static_cast<int>(i % channels) != channels - 1) {
            out.push_back(samples[i]);
        }
    }
    return out;
}

// The parameter is the bit depth at which the indices are coded.
class IndexedJpx : public ::testing::TestWithParam<int> {};

TEST_P(IndexedJpx, DeliversTheStoredIndicesNotTheFilesPalette) {
    const int precision = GetParam();
    TempDir dir;
    JpxImage indices;
    indices.width = 13;
    indices.height = 7;
    indices.precision = precision;
    // Modulo 6 gives indices 0 to 5, which fit 4 bits and are all within the dictionary's six
    // colours.
    indices.samples = pattern(13 * 7, 6, 5);
    Jp2Header header;
    for (int i = 0; i < 6; ++i) {  // a palette of the file's own, unlike the dictionary's
        // Index 1 is (40, 7, 220) here but FF0000 in the dictionary, so the two palettes can't be
        // confused.
        header.palette.push_back({static_cast<std::uint8_t>(40 * i), static_cast<std::uint8_t>(7),
                                  static_cast<std::uint8_t>(250 - 30 * i)});
    }
    std::string jp2 = testsupport::jp2File(indices, header);
    auto opened = openJpx(dir,
                          size(13, 7) +
                              " /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 5 "
                              "<000000 FF0000 00FF00 0000FF FFFF00 FFFFFF>]",
                          jp2);
    ASSERT_NE(opened.image, nullptr);
    // One byte per index, unscaled, at either depth: a 4-bit 5 must arrive as 5, though the
    // dictionary says 8 bits.
    EXPECT_EQ(readAll(*opened.image), indices.samples);

    // Pillow reads the bare codestream as the same values (scaled to 8 bits).
    testsupport::writeFileBytes(dir.file("indices.j2k"), testsupport::j2kCodestream(indices));
    Decoded bare = pillowDecode(dir.file("indices.j2k"));
    EXPECT_EQ(bare.mode, "L");
    ASSERT_EQ(bare.samples.size(), indices.samples.size());
    for (std::size_t i = 0; i < bare.samples.size(); ++i) {
        // The shift undoes the scaling: at 4 bits the index is the high half of the byte, at 8
        // bits the shift is 0.
        ASSERT_EQ(bare.samples[i] >> (8 - precision), indices.samples[i]) << "at " << i;
    }
    // The file's palette is there: MuPDF's own JPX loader turns the indices into its colours.
    EXPECT_EQ(mupdfJpxChannels(jp2), 3);
}

INSTANTIATE_TEST_SUITE_P(Precisions, IndexedJpx, ::testing::Values(8, 4),
                         [](const auto& info) { return std::to_string(info.param) + "Bit"; });

struct AlphaCase {
    const char* name;
    int components;           // stored, the alpha included
    bool channelDefinitions;  // a JP2 file with a cdef box; else a bare codestream
    const char* colorSpace;   // the dictionary's; empty takes the codestream's
    const char* pillowMode;
};

class AlphaJpx : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaJpx, DeliversTheColourAsStoredAndDropsTheAlpha) {
    const AlphaCase& c = GetParam();
    TempDir dir;
    JpxImage image;
    image.width = 9;
    image.height = 5;
    image.components = c.components;
    image.samples = pattern(9 * 5 * c.components, 256, 37);
    // Starts at the first pixel's last channel and steps a whole pixel: 3, 7, 11 for four
    // components. Dividing by the component count then gives the pixel number, which cycles
    // through the four alphas.
    for (std::size_t i = c.components - 1; i < image.samples.size(); i += c.components) {
        // transparent, nearly so, half and opaque pixels
        const std::uint8_t alphas[] = {0, 1, 128, 255};
        image.samples[i] = alphas[(i / c.components) % 4];
    }
    Jp2Header header;
    header.enumeratedSpace = c.components > 2 ? 16 : 17;
    header.lastIsAlpha = true;
    // A bare codestream carries no header, so in that case nothing set above marks the last
    // channel as alpha.
    std::string data = c.channelDefinitions ? testsupport::jp2File(image, header)
                                            : testsupport::j2kCodestream(image);
    // An empty space leaves /ColorSpace out altogether, so the image must take its space from the
    // JPEG 2000 data.
    std::string space = *c.colorSpace != '\0' ? std::string(" /ColorSpace ") + c.colorSpace : "";
    auto opened = openJpx(dir, size(9, 5) + " /BitsPerComponent 8" + space, data);
    ASSERT_NE(opened.image, nullptr);
    ASSERT_NE(opened.image->colorSpace, nullptr);
    EXPECT_EQ(opened.image->colorSpace->components, c.components - 1);
    const auto colour = withoutLastChannel(image.samples, c.components);
    // Multiplied colour would show here: every fourth pixel has alpha 0 and would turn black.
    EXPECT_EQ(readAll(*opened.image), colour);

    testsupport::writeFileBytes(dir.file("alpha.jp2"), data);
    Decoded pillow = pillowDecode(dir.file("alpha.jp2"));
    EXPECT_EQ(pillow.mode, c.pillowMode);
    // Pillow's own alpha is left out too, so both decoders are held to the same stored colour.
    EXPECT_EQ(withoutLastChannel(pillow.samples, c.components), colour);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AlphaJpx,
    ::testing::Values(AlphaCase{"RgbaWithChannelDefinitions", 4, true, "/DeviceRGB", "RGBA"},
                      AlphaCase{"RgbaTakingTheCodestreamSpace", 4, true, "", "RGBA"},
                      AlphaCase{"RgbaBareCodestream", 4, false, "/DeviceRGB", "RGBA"},
                      AlphaCase{"GrayAlpha", 2, true, "/DeviceGray", "LA"}),
    [](const auto& info) { return std::string(info.param.name); });

JpxImage grayRamp(int width, int height) {
    JpxImage image;
    image.width = width;
    image.height = height;
    image.samples = pattern(static_cast<std::size_t>(width) * height, 256, 3);
    return image;
}

TEST(Jpx, ACodestreamLargerThanDeclaredIsCutToTheDeclaredSize) {
    TempDir dir;
    JpxImage big = grayRamp(64, 40);
    auto opened =
        openJpx(dir, size(16, 8) + " /ColorSpace /DeviceGray", testsupport::j2kCodestream(big));
    ASSERT_NE(opened.image, nullptr);
    std::vector<std::uint8_t> corner;
    for (int y = 0; y < 8; ++y) {
        // Rows of the big image are 64 samples apart, so row 1 of the corner starts at sample 64,
        // not 16.
        corner.insert(corner.end(), big.samples.begin() + y * 64,
                      big.samples.begin() + y * 64 + 16);
    }
    auto stream = opened.image->openSamples();
    // One byte more than the 128 expected, so a stream running past the declared size would return
    // 129.
    std::vector<std::uint8_t> got(corner.size() + 1, 0xEE);
    EXPECT_EQ(stream->read(got.data(), got.size()), corner.size());
    got.pop_back();
    EXPECT_EQ(got, corner);
    // Cutting is not reported as damage, unlike padding.
    EXPECT_EQ(stream->damage(), "");
}

TEST(Jpx, ACodestreamSmallerThanDeclaredIsPaddedAndSaysSo) {
    TempDir dir;
    JpxImage small = grayRamp(8, 8);
    auto opened =
        openJpx(dir, size(8, 10) + " /ColorSpace /DeviceGray", testsupport::j2kCodestream(small));
    ASSERT_NE(opened.image, nullptr);
    auto stream = opened.image->openSamples();
    // Exactly the 8 stored rows. The declared height is 10, so the next 16 bytes are the two
    // missing rows, and damage is checked between the reads because it appears only once padding
    // is delivered.
    std::vector<std::uint8_t> rows(64);
    ASSERT_EQ(stream->read(rows.data(), rows.size()), 64u);
    EXPECT_EQ(rows, small.samples);
    EXPECT_EQ(stream->damage(), "") << "nothing padded yet";
    // Filled with 0xEE so that the zeros found afterwards must have come from the stream.
    std::vector<std::uint8_t> rest(16, 0xEE);
    ASSERT_EQ(stream->read(rest.data(), rest.size()), 16u);
    EXPECT_EQ(rest, std::vector<std::uint8_t>(16, 0));
    EXPECT_NE(stream->damage().find("8 x 8"), std::string::npos) << stream->damage();
}

TEST(Jpx, ACodestreamOfTooManyComponentsIsRefused) {
    TempDir dir;
    JpxImage image;
    image.width = 2;
    image.height = 2;
    image.components = 33;
    image.samples.assign(2 * 2 * 33, 9);
    auto opened =
        openJpx(dir, size(2, 2) + " /ColorSpace /DeviceGray", testsupport::j2kCodestream(image));
    ASSERT_NE(opened.image, nullptr);
    // The page still loads and lists the image; the refusal comes when its samples are opened.
    try {
        opened.image->openSamples();
        ADD_FAILURE() << "opened";
    } catch (const viewer::pdf::PdfError& e) {
        EXPECT_NE(std::string(e.what()).find("33 components"), std::string::npos) << e.what();
    }
}

}  // namespace

namespace {

// A header claiming 160000 one-pixel tiles over data coded as one tile: refused before openjpeg
// sets aside a record for every tile.
TEST(Jpx, AHeaderOfAbsurdlyManyTilesIsRefused) {
    TempDir dir;
    JpxImage image = grayRamp(400, 400);
    std::string codestream = testsupport::j2kCodestream(image);
    // Confirms that the SIZ marker follows the two-byte start marker, which the fixed offsets
    // below rely on.
    ASSERT_EQ(codestream.substr(2, 2), "\xFF\x51");
    for (std::size_t at : {std::size_t{24}, std::size_t{28}}) {  // XTsiz, YTsiz
        // The explicit length is needed because the literal starts with a zero byte and would
        // otherwise make an empty string. Replacing four bytes with four keeps every later offset.
        codestream.replace(at, 4, std::string("\x00\x00\x00\x01", 4));
    }
    auto opened = openJpx(dir, size(400, 400) + " /ColorSpace /DeviceGray", codestream);
    ASSERT_NE(opened.image, nullptr);
    try {
        opened.image->openSamples();
        ADD_FAILURE() << "opened";
    } catch (const viewer::pdf::PdfError& e) {
        // 400 x 400 pixels in tiles of 1 x 1 make the 160000 named in the message.
        EXPECT_NE(std::string(e.what()).find("160000 tiles"), std::string::npos) << e.what();
    }
}

}  // namespace
