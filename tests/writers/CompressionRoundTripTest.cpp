// Every compression with every depth, end to end: a PDF built for the test is opened by the real
// host, its image written as TIFF uncompressed, Deflate, LZW and PackBits in both byte orders
// and as PSD raw and RLE; libtiff, Pillow and psd-tools (validate_outputs.py) read every file
// against the PDF's samples, and libtiff's tiffcmp finds each compressed TIFF pixel-equal to
// the uncompressed one.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "plugin/writers/PsdWriter.h"
#include "plugin/writers/TiffWriter.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"
#include "tests/support/SampleRows.h"
#include "tests/support/Subprocess.h"

namespace {

// A pixel is 72 / 96 = 0.75 points wide on the page; the JSON passes the same resolution to the
// script.
constexpr int kDpi = 96;

// One image model at one depth. colorSpace may hold the placeholders $TABLE and $TINT2, which the
// test body replaces. A non-empty table limits the samples to the entries present.
struct CompressCase {
    const char* name;
    const char* model;  // the family validate_outputs.py expects
    std::string colorSpace;
    int components;
    int bits;
    int width;
    int height;
    std::vector<std::vector<int>> table = {};  // Indexed: the entries of the lookup string
};

// Runs of one value (which the coders shorten) between stretches of noise (which they cannot),
// so that literal runs, repeats, LZW table resets and the predictor all take part.
int sampleValue(const CompressCase& c, int p, int component) {
    // With a table the bound is its size, not the bit depth: 8 bits and five entries keep the
    // samples in 0 to 4, so none points past the lookup string.
    const int max = c.table.empty() ? (1 << c.bits) - 1 : static_cast<int>(c.table.size()) - 1;
    // Of every 69 pixels the first 23 are the run, the other 46 noise. The run's value moves by 5
    // each period: pixels 69 to 91 of an 8-bit gray image are all 5. Adding the component keeps
    // the channels of a pixel apart.
    if ((p / 23) % 3 == 0) {
        return (p / 69 * 5 + component) % (max + 1);
    }
    // The unsigned product wraps at 32 bits by definition. Its lowest bit merely alternates with
    // p, as the multiplier is odd, so the shift drops the low bits; the 25 left still cover the
    // 65536 values of a 16-bit sample.
    const std::uint32_t noise = static_cast<std::uint32_t>(p * 2654435761u + component * 40503u);
    return static_cast<int>((noise >> 7) % static_cast<std::uint32_t>(max + 1));
}

// Packs the same sampleValue() that json() writes out, so the PDF and the expected samples agree
// as long as that function keeps no state.
std::vector<std::uint8_t> packRows(const CompressCase& c) {
    return testsupport::packSampleRows(c.width, c.height, c.components, c.bits,
                                       [&](int p, int k) { return sampleValue(c, p, k); });
}

struct Output {
    std::string path;
    const char* format;
    int compression;  // TIFF tag 259, or the PSD compression field
    bool thumbnail;
};

// Builds the case file for the script. The samples are the PDF's raw values, one list per pixel in
// row order, not scaled to 8 bits; indexed images give indices, with the entries in table. A
// list's first item takes no comma, so an empty table comes out as [].
std::string json(const CompressCase& c, const std::vector<Output>& files) {
    std::ostringstream s;
    s << "{\"model\": \"" << c.model << "\", \"bits\": " << c.bits
      << ", \"components\": " << c.components << ", \"width\": " << c.width
      << ", \"height\": " << c.height << ", \"dpi\": [" << kDpi << ", " << kDpi << "]";
    s << ", \"samples\": [";
    for (int p = 0; p < c.width * c.height; ++p) {
        s << (p ? ", [" : "[");
        for (int k = 0; k < c.components; ++k) {
            s << (k ? ", " : "") << sampleValue(c, p, k);
        }
        s << "]";
    }
    s << "], \"table\": [";
    for (std::size_t i = 0; i < c.table.size(); ++i) {
        s << (i ? ", [" : "[");
        for (std::size_t k = 0; k < c.table[i].size(); ++k) {
            s << (k ? ", " : "") << c.table[i][k];
        }
        s << "]";
    }
    s << "], \"files\": [";
    for (std::size_t i = 0; i < files.size(); ++i) {
        s << (i ? ", " : "") << "{\"path\": \"" << files[i].path << "\", \"format\": \""
          << files[i].format << "\", \"compression\": " << files[i].compression
          << ", \"thumbnail\": " << (files[i].thumbnail ? "true" : "false") << "}";
    }
    s << "]}";
    return s.str();
}

class CompressedRoundTrip : public ::testing::TestWithParam<CompressCase> {};

TEST_P(CompressedRoundTrip, EveryReaderSeesThePdfsSamples) {
    const CompressCase& c = GetParam();
    testsupport::TempDir dir;
    testsupport::PdfBuilder pdf;
    testsupport::ImageSpec recipe;
    recipe.width = c.width;
    recipe.height = c.height;
    recipe.bitsPerComponent = c.bits;
    recipe.components = c.components;
    recipe.samples = packRows(c);
    recipe.colorSpace = c.colorSpace;
    // The Indexed array wants the highest index, not the count: five entries give 4, then the hex
    // string. The 6 is the placeholder's length.
    if (auto at = recipe.colorSpace.find("$TABLE"); at != std::string::npos) {
        recipe.colorSpace.replace(
            at, 6, std::to_string(c.table.size() - 1) + " " + testsupport::pdfHexString(c.table));
    }
    // A type 4 function is a stream, which PDF allows only as an indirect object, so it cannot be
    // spelled out in the array. It maps every ink pair to 0 0 0 0: colours converted through the
    // alternate space would lose the samples.
    if (auto at = recipe.colorSpace.find("$TINT2"); at != std::string::npos) {
        recipe.colorSpace.replace(at, 6,
                                  pdf.addStream("<< /FunctionType 4 /Domain [0 1 0 1] "
                                                "/Range [0 1 0 1 0 1 0 1] >>",
                                                "{ pop pop 0 0 0 0 }"));
    }
    const std::string image = pdf.addImage(recipe);
    const double side = 72.0 / kDpi;
    std::ostringstream content;
    content << "q " << c.width * side << " 0 0 " << c.height * side << " 10 10 cm /Im0 Do Q";
    pdf.addPage(content.str(), testsupport::resources({{"Im0", image}}));
    pdf.save(dir.file("in.pdf"));

    testsupport::RealHost host(dir.file("in.pdf").string());
    const std::vector<PDEElement> elements = host.pageImages(0);
    ASSERT_EQ(elements.size(), 1u);
    PageImage pageImage;
    ASSERT_TRUE(pageImage.readAttributes(elements[0]));

    // clang-format off
    struct Coding { const char* name; Compression compression; int tiffTag; };
    // The uncompressed coding must stay first: the tiffcmp loop takes the first two outputs as its
    // references.
    const Coding codings[] = {
        {"none",     Compression::None,     1},
        {"deflate",  Compression::Deflate,  8},
        {"lzw",      Compression::Lzw,      5},
        {"packbits", Compression::PackBits, 32773},
    };
    // clang-format on
    std::vector<Output> outputs;
    for (const Coding& coding : codings) {
        // Little-endian goes first, which gives it the even places in outputs and big-endian the
        // odd ones.
        for (const bool little : {true, false}) {
            const std::string path =
                dir.file(std::string(coding.name) + (little ? "-ii.tif" : "-mm.tif")).string();
            // The thumbnail block is patched in after the strips: one byte order carries it.
            const SaveFlags flags = compressionFlags(coding.compression) |
                                    (little ? kSaveLittleEndian | kSaveThumbnail : 0);
            ASSERT_EQ(saveAsTiff(pageImage, path, flags), kSaveWritten) << path;
            outputs.push_back({path, "tiff", coding.tiffTag, little});
        }
    }
    // The flag is passed for every PSD, yet an indexed one is expected to come without a
    // thumbnail.
    const bool psdThumbnail = std::string(c.model) != "IndexedRGB";
    for (const auto& [name, compression, field] :
         {std::tuple{"raw", Compression::None, 0}, {"rle", Compression::PackBits, 1}}) {
        const std::string path = dir.file(std::string(name) + ".psd").string();
        ASSERT_EQ(saveAsPsd(pageImage, path, compressionFlags(compression) | kSaveThumbnail),
                  kSaveWritten);
        outputs.push_back({path, "psd", field, psdThumbnail});
    }

    const std::string casePath = dir.file("case.json").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // script opens it.
    std::ofstream(casePath) << json(c, outputs);
    const testsupport::ProcessResult check =
        testsupport::runProcess({ORLENTA_PYTHON, WRITERS_VALIDATE_SCRIPT, casePath});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;

    // Outputs 2 to 7 are the compressed TIFFs; the PSDs follow them. i % 2 picks the uncompressed
    // file of the same byte order: 5, lzw-mm.tif, is compared with 1, none-mm.tif. With -t,
    // differing tags such as the compression do not count. Adding a coding above moves the upper
    // bound.
    for (std::size_t i = 2; i < 8; ++i) {
        const std::string& plain = outputs[i % 2].path;
        const testsupport::ProcessResult same =
            testsupport::runProcess({"/usr/bin/tiffcmp", "-t", plain, outputs[i].path});
        EXPECT_EQ(same.exitCode, 0) << outputs[i].path << ": " << same.out << same.err;
    }
}

const std::vector<std::vector<int>> kRgbTable = {
    {255, 0, 0}, {0, 128, 0}, {0, 0, 255}, {9, 8, 7}, {1, 1, 1}};

// A width of 45 makes sub-byte rows end inside a byte: 45 one-bit samples take 5 bytes and 5 bits.
// At 400 by 240 an RGB row is 1200 bytes, so 65536 / 1200 = 54 rows fill a strip and the image
// needs five. The case names become gtest names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Depths, CompressedRoundTrip,
    ::testing::Values(
        CompressCase{"Gray1", "Gray", "/DeviceGray", 1, 1, 45, 31},
        CompressCase{"Gray4", "Gray", "/DeviceGray", 1, 4, 45, 31},
        CompressCase{"Gray8", "Gray", "/DeviceGray", 1, 8, 45, 31},
        CompressCase{"Gray16", "Gray", "/DeviceGray", 1, 16, 45, 31},
        CompressCase{"Rgb8", "RGB", "/DeviceRGB", 3, 8, 45, 31},
        CompressCase{"Rgb16", "RGB", "/DeviceRGB", 3, 16, 45, 31},
        CompressCase{"Cmyk8", "CMYK", "/DeviceCMYK", 4, 8, 45, 31},
        CompressCase{"Cmyk16", "CMYK", "/DeviceCMYK", 4, 16, 45, 31},
        CompressCase{"Lab8", "Lab",
                     "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>]", 3, 8,
                     45, 31},
        CompressCase{"Lab16", "Lab",
                     "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>]", 3, 16,
                     45, 31},
        CompressCase{"IndexedRgb1",
                     "IndexedRGB",
                     "[/Indexed /DeviceRGB $TABLE]",
                     1,
                     1,
                     45,
                     31,
                     {{250, 240, 230}, {1, 2, 3}}},
        CompressCase{"IndexedRgb8", "IndexedRGB", "[/Indexed /DeviceRGB $TABLE]", 1, 8, 45, 31,
                     kRgbTable},
        CompressCase{"Separation8", "Separation",
                     "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                     "/C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>]",
                     1, 8, 45, 31},
        CompressCase{"DeviceN2", "DeviceN", "[/DeviceN [/A /B] /DeviceCMYK $TINT2]", 2, 8, 45, 31},
        // Several strips (a strip holds about 64 KiB of rows), LZW tables that fill and start
        // again, and PSD RLE channels past the size built in memory.
        CompressCase{"Rgb8ManyStrips", "RGB", "/DeviceRGB", 3, 8, 400, 240},
        CompressCase{"Gray16ManyStrips", "Gray", "/DeviceGray", 1, 16, 310, 160}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
