// Every colour model, end to end: a PDF built for the test is opened by the real host, its
// image is written as TIFF (both byte orders) and PSD, and the files are read back by libtiff,
// Pillow and psd-tools (validate_outputs.py), which compare the pixels with the PDF's samples.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "plugin/writers/PsdWriter.h"
#include "plugin/writers/TiffWriter.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"
#include "tests/support/SampleRows.h"
#include "tests/support/Subprocess.h"

using testsupport::Encoding;

namespace {

constexpr int kWidth = 5;  // sub-byte rows end in padding bits
constexpr int kHeight = 2;
// At 150 dpi a pixel is 72 / 150 = 0.48 points wide; the page content scales the image by this so
// that the resolution read back is known.
constexpr int kDpi = 150;

struct ModelCase {
    const char* name;
    const char* model;       // the family validate_outputs.py expects
    std::string colorSpace;  // PDF syntax; "$ICC1" etc. stand for an ICC profile of N components
    int components;
    int bits;
    // The fields from here on have defaults, so a plain case can stop after its bit depth.
    Encoding encoding = Encoding::Flate;
    std::vector<std::vector<int>> table = {};  // Indexed: the entries of the lookup string
    // json() recognises just the exact text "[1 0]"; a case with another Decode array would have
    // its samples listed unchanged.
    std::string decode = "";
    bool imageMask = false;
};

// Raw sample c of pixel p: spread over the whole range; for Indexed, an index into the table.
int sampleValue(const ModelCase& c, int p, int component) {
    if (!c.table.empty()) {
        return p % static_cast<int>(c.table.size());
    }
    const int max = (1 << c.bits) - 1;
    // The factors 37 and 71 separate neighbouring pixels and components: pixel 3, component 1 at 8
    // bits is 111 + 71 + 13 = 195. At 16 bits, 257 spreads the value over both bytes. Pixel 9
    // gives 346 * 257 = 88922, which wraps to 23386 = 0x5B5A, so its two bytes differ and a swap
    // would show.
    return (p * 37 + component * 71 + 13) * (c.bits == 16 ? 257 : 1) % (max + 1);
}

std::vector<std::uint8_t> packRows(const ModelCase& c) {
    return testsupport::packSampleRows(kWidth, kHeight, c.components, c.bits,
                                       [&](int p, int k) { return sampleValue(c, p, k); });
}

// Profiles and functions are added to the PDF as objects of their own, and the placeholder becomes
// a reference to them. One occurrence of each placeholder is replaced.
std::string resolveColorSpace(testsupport::PdfBuilder& pdf, const ModelCase& c) {
    std::string space = c.colorSpace;
    for (int n : {1, 2, 3, 4}) {
        const std::string key = "$ICC" + std::to_string(n);
        if (auto at = space.find(key); at != std::string::npos) {
            space.replace(at, key.size(), "[/ICCBased " + pdf.addIccProfile(n) + "]");
        }
    }
    // An Indexed space needs its highest index before the lookup string, hence size - 1: the four
    // entries of kRgbTable give 3 and then twelve bytes in hex.
    if (auto at = space.find("$TABLE"); at != std::string::npos) {
        space.replace(
            at, 6, std::to_string(c.table.size() - 1) + " " + testsupport::pdfHexString(c.table));
    }
    // The function drops both inks and returns four zeros. That is enough for a valid DeviceN
    // space, and samples converted through it would all be alike and could not match the ink
    // values listed by json().
    if (auto at = space.find("$TINT2"); at != std::string::npos) {
        space.replace(at, 6,
                      pdf.addStream("<< /FunctionType 4 /Domain [0 1 0 1] "
                                    "/Range [0 1 0 1 0 1 0 1] >>",
                                    "{ pop pop 0 0 0 0 }"));
    }
    return space;
}

// For Indexed cases the samples are the indices and the colours go separately into "table", which
// is an empty array for the other models. The entries of files must already be JSON objects, since
// they are inserted as they are.
std::string json(const ModelCase& c, const std::vector<std::string>& files) {
    std::ostringstream s;
    s << "{\"model\": \"" << c.model << "\", \"bits\": " << c.bits
      << ", \"components\": " << c.components << ", \"width\": " << kWidth
      << ", \"height\": " << kHeight << ", \"dpi\": [" << kDpi << ", " << kDpi << "]";
    s << ", \"samples\": [";
    for (int p = 0; p < kWidth * kHeight; ++p) {
        s << (p ? ", [" : "[");
        for (int k = 0; k < c.components; ++k) {
            int v = sampleValue(c, p, k);
            if (c.decode == "[1 0]") {
                // The PDF keeps the raw samples and only the expected values are turned round: at
                // 8 bits, raw 13 is expected as 242.
                v = (1 << c.bits) - 1 - v;  // the page shows the inverted sample
            }
            s << (k ? ", " : "") << v;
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
        s << (i ? ", " : "") << files[i];
    }
    s << "]}";
    return s.str();
}

class RoundTrip : public ::testing::TestWithParam<ModelCase> {};

TEST_P(RoundTrip, RealReadersSeeThePdfsSamples) {
    const ModelCase& c = GetParam();
    testsupport::TempDir dir;
    testsupport::PdfBuilder pdf;
    testsupport::ImageSpec recipe;
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.bitsPerComponent = c.bits;
    recipe.components = c.components;
    recipe.samples = packRows(c);
    recipe.encoding = c.encoding;
    recipe.decode = c.decode;
    recipe.imageMask = c.imageMask;
    // This call may add streams to the PDF, so it has to run before addImage() writes the image
    // with the finished colour space.
    recipe.colorSpace = resolveColorSpace(pdf, c);
    const std::string image = pdf.addImage(recipe);
    const double side = 72.0 / kDpi;
    std::ostringstream content;
    // The image is placed 5 × 0.48 = 2.4 points wide and 2 × 0.48 = 0.96 points high, which makes
    // it 150 dpi on the page.
    content << "q " << kWidth * side << " 0 0 " << kHeight * side << " 10 10 cm /Im0 Do Q";
    pdf.addPage(content.str(), testsupport::resources({{"Im0", image}}));
    pdf.save(dir.file("in.pdf"));

    testsupport::RealHost host(dir.file("in.pdf").string());
    const std::vector<PDEElement> elements = host.pageImages(0);
    ASSERT_EQ(elements.size(), 1u);
    PageImage pageImage;
    ASSERT_TRUE(pageImage.readAttributes(elements[0]));
    // The JSON states 150 dpi for all the files, so a wrong resolution is caught here, before
    // anything is written.
    ASSERT_EQ(pageImage.xResolution, kDpi);

    const std::string little = dir.file("little.tif").string();
    const std::string big = dir.file("big.tif").string();
    const std::string psd = dir.file("out.psd").string();
    // The same PageImage is saved three times, so a save must leave it usable for the next. The
    // thumbnail is requested for one of the two TIFFs, which covers the format with and without
    // it.
    ASSERT_EQ(saveAsTiff(pageImage, little, kSaveLittleEndian | kSaveThumbnail), kSaveWritten);
    ASSERT_EQ(saveAsTiff(pageImage, big, 0), kSaveWritten);
    ASSERT_EQ(saveAsPsd(pageImage, psd, kSaveThumbnail), kSaveWritten);
    // An image with an RGB palette stays indexed in the PSD and gets no thumbnail even when asked.
    // The other Indexed models are written through their table into the base and do get one.
    const bool psdThumbnail = std::string(c.model) != "IndexedRGB";

    const std::string casePath = dir.file("case.json").string();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the script reads it.
    std::ofstream(casePath) << json(
        c, {"{\"path\": \"" + little + "\", \"format\": \"tiff\", \"thumbnail\": true}",
            "{\"path\": \"" + big + "\", \"format\": \"tiff\"}",
            "{\"path\": \"" + psd + "\", \"format\": \"psd\", \"thumbnail\": " +
                (psdThumbnail ? "true" : "false") + "}"});
    const testsupport::ProcessResult check =
        testsupport::runProcess({ORLENTA_PYTHON, WRITERS_VALIDATE_SCRIPT, casePath});
    // The script's output is attached to the failure, since the exit code alone does not say which
    // file or pixel differed.
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

// Four entries fit 2-bit indices exactly, and the ten pixels use each of them at least twice.
const std::vector<std::vector<int>> kRgbTable = {{255, 0, 0}, {0, 128, 0}, {0, 0, 255}, {9, 8, 7}};

// Indexed cases have one component whatever their base, because a sample is an index. The
// encodings are spread over the cases instead of being combined with every model. The stencil mask
// has no colour space and is expected as 1-bit gray. The first string becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Models, RoundTrip,
    ::testing::Values(
        ModelCase{"Gray8", "Gray", "/DeviceGray", 1, 8},
        ModelCase{"Gray1", "Gray", "/DeviceGray", 1, 1, Encoding::Raw},
        ModelCase{"Gray2", "Gray", "/DeviceGray", 1, 2, Encoding::LZW},
        ModelCase{"Gray4", "Gray", "/DeviceGray", 1, 4, Encoding::RunLength},
        ModelCase{"Gray16", "Gray", "/DeviceGray", 1, 16},
        ModelCase{"GrayDecodeInverted", "Gray", "/DeviceGray", 1, 8, Encoding::Flate, {}, "[1 0]"},
        ModelCase{"StencilMask", "Gray", "", 1, 1, Encoding::Raw, {}, "", true},
        ModelCase{"CalGray", "Gray", "[/CalGray << /WhitePoint [0.9505 1 1.089] >>]", 1, 8},
        ModelCase{"IccGray", "Gray", "$ICC1", 1, 8},
        ModelCase{"Rgb8", "RGB", "/DeviceRGB", 3, 8, Encoding::FlatePng},
        ModelCase{"Rgb4", "RGB", "/DeviceRGB", 3, 4, Encoding::Raw},
        ModelCase{"Rgb16", "RGB", "/DeviceRGB", 3, 16},
        ModelCase{"CalRgb", "RGB", "[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]", 3, 8},
        ModelCase{"IccRgb", "RGB", "$ICC3", 3, 8},
        ModelCase{"Cmyk8", "CMYK", "/DeviceCMYK", 4, 8, Encoding::LZW},
        ModelCase{"IccCmyk", "CMYK", "$ICC4", 4, 8},
        ModelCase{"Lab", "Lab",
                  "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>]", 3, 8},
        ModelCase{"IndexedRgb8", "IndexedRGB", "[/Indexed /DeviceRGB $TABLE]", 1, 8,
                  Encoding::Flate, kRgbTable},
        ModelCase{"IndexedRgb2", "IndexedRGB", "[/Indexed /DeviceRGB $TABLE]", 1, 2,
                  Encoding::Flate, kRgbTable},
        ModelCase{"IndexedRgb1",
                  "IndexedRGB",
                  "[/Indexed /DeviceRGB $TABLE]",
                  1,
                  1,
                  Encoding::Raw,
                  {{250, 240, 230}, {1, 2, 3}}},
        ModelCase{"IndexedIccRgb", "IndexedRGB", "[/Indexed $ICC3 $TABLE]", 1, 8, Encoding::Flate,
                  kRgbTable},
        ModelCase{"IndexedCmyk",
                  "IndexedCMYK",
                  "[/Indexed /DeviceCMYK $TABLE]",
                  1,
                  8,
                  Encoding::Flate,
                  {{0, 0, 0, 255}, {255, 10, 20, 30}, {1, 2, 3, 4}}},
        ModelCase{"IndexedLab",
                  "IndexedLab",
                  "[/Indexed [/Lab << /WhitePoint [0.9505 1 1.089] >>] $TABLE]",
                  1,
                  8,
                  Encoding::Flate,
                  {{255, 128, 128}, {100, 0, 255}, {50, 200, 10}}},
        ModelCase{"IndexedIccGray",
                  "IndexedGray",
                  "[/Indexed $ICC1 $TABLE]",
                  1,
                  8,
                  Encoding::Flate,
                  {{0}, {128}, {255}}},
        ModelCase{"Separation", "Separation",
                  "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                  "/C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>]",
                  1, 8},
        ModelCase{"Separation1", "Separation",
                  "[/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] "
                  "/C0 [1] /C1 [0] /N 1 >>]",
                  1, 1, Encoding::Raw},
        ModelCase{"DeviceN2", "DeviceN", "[/DeviceN [/A /B] /DeviceCMYK $TINT2]", 2, 8},
        ModelCase{"DeviceN1", "DeviceN",
                  "[/DeviceN [/A] /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] "
                  "/N 1 >>]",
                  1, 8}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
