// Masks as alpha: an image's soft mask (or stencil mask) written through the real host with
// kSaveAlpha as an unassociated alpha channel after its colour channels, in TIFF and PSD, read
// back by libtiff, Pillow and psd-tools (check_alpha.py) and, where the mask has the image's
// size, compared with MuPDF's own rendering of the page with transparency.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "plugin/writers/PsdWriter.h"
#include "plugin/writers/TiffWriter.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"
#include "tests/support/Subprocess.h"
#include "tests/writers/AllocationProbe.h"

namespace {

constexpr int kW = 6;
constexpr int kH = 4;

using Pixels = std::vector<std::vector<int>>;

struct AlphaCase {
    const char* name;
    std::string colorSpace;
    int components;
    int bits;
    // The mask: "smask" or "stencil" (a /Mask), its size and its sample at (x, y).
    const char* kind;
    int maskW, maskH, maskBits;
    std::function<int(int, int)> maskSample;
    std::string maskEntries = "";  // e.g. "/Matte [1 1 1]" or "/Decode [1 0]"
    bool matte = false;            // the colours are pre-blended with white
    // What the files hold: TIFF photometric and bits, PSD mode; alpha of pixel (x, y).
    int photometric = 2, tiffBits = 8, psdMode = 3;
    std::function<int(int, int)> alpha = nullptr;
    bool mupdf = false;    // compare with MuPDF's rendering (same size, device gray or RGB)
    bool noAlpha = false;  // the model takes none: the files are as without kSaveAlpha
};

int colourSample(int p, int k, int bits) {
    const int max = (1 << bits) - 1;
    return (p * 41 + k * 89 + 23) * (bits == 16 ? 257 : 1) % (max + 1);
}

std::vector<std::uint8_t> pack(const Pixels& px, int w, int h, int bits) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < h; ++y) {
        std::uint32_t acc = 0;
        int accBits = 0;
        for (int x = 0; x < w; ++x) {
            for (int v : px[y * w + x]) {
                acc = acc << bits | static_cast<std::uint32_t>(v);
                accBits += bits;
                while (accBits >= 8) {
                    out.push_back(static_cast<std::uint8_t>(acc >> (accBits - 8)));
                    accBits -= 8;
                }
            }
        }
        if (accBits > 0) {
            out.push_back(static_cast<std::uint8_t>(acc << (8 - accBits)));
        }
    }
    return out;
}

std::string json(const Pixels& rows) {
    std::ostringstream s;
    s << "[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        s << (i ? ", [" : "[");
        for (std::size_t k = 0; k < rows[i].size(); ++k) {
            s << (k ? ", " : "") << rows[i][k];
        }
        s << "]";
    }
    return s.str() + "]";
}

class Alpha : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(Alpha, MaskBecomesTheLastChannel) {
    const AlphaCase& c = GetParam();
    testsupport::TempDir dir;
    testsupport::PdfBuilder pdf;

    Pixels mask;
    for (int y = 0; y < c.maskH; ++y) {
        for (int x = 0; x < c.maskW; ++x) {
            mask.push_back({c.maskSample(x, y)});
        }
    }
    testsupport::ImageSpec maskSpec;
    maskSpec.width = c.maskW;
    maskSpec.height = c.maskH;
    maskSpec.bitsPerComponent = c.maskBits;
    maskSpec.samples = pack(mask, c.maskW, c.maskH, c.maskBits);
    maskSpec.encoding = testsupport::Encoding::Flate;
    maskSpec.imageMask = std::string(c.kind) == "stencil";
    maskSpec.extraEntries = c.maskEntries;
    const std::string maskRef = pdf.addImage(maskSpec);

    Pixels colour;  // as the PDF stores it (pre-blended with white for a Matte)
    Pixels wanted;  // the colour the file must give back
    for (int p = 0; p < kW * kH; ++p) {
        std::vector<int> v, want;
        for (int k = 0; k < c.components; ++k) {
            const int s = colourSample(p, k, c.bits);
            want.push_back(s);
            if (c.matte) {  // c' = m + alpha (c - m), m = 1
                const double a = c.alpha(p % kW, p / kW) / 255.0;
                v.push_back(static_cast<int>(std::lround(255 + a * (s - 255))));
            } else {
                v.push_back(s);
            }
        }
        colour.push_back(v);
        wanted.push_back(want);
    }
    testsupport::ImageSpec recipe;
    recipe.width = kW;
    recipe.height = kH;
    recipe.bitsPerComponent = c.bits;
    recipe.components = c.components;
    recipe.colorSpace = c.colorSpace;
    recipe.samples = pack(colour, kW, kH, c.bits);
    recipe.encoding = testsupport::Encoding::Flate;
    recipe.extraEntries = (std::string(c.kind) == "stencil" ? "/Mask " : "/SMask ") + maskRef;
    const std::string image = pdf.addImage(recipe);
    pdf.addPage("q 6 0 0 4 0 0 cm /Im0 Do Q", testsupport::resources({{"Im0", image}}), 0, kW, kH);
    pdf.save(dir.file("in.pdf"));

    testsupport::RealHost host(dir.file("in.pdf").string());
    const std::vector<PDEElement> elements = host.pageImages(0);
    ASSERT_EQ(elements.size(), 1u);
    PageImage pageImage;
    ASSERT_TRUE(pageImage.readAttributes(elements[0]));
    const std::string little = dir.file("little.tif").string();
    const std::string big = dir.file("big.tif").string();
    const std::string psd = dir.file("out.psd").string();
    ASSERT_EQ(saveAsTiff(pageImage, little, kSaveLittleEndian | kSaveThumbnail | kSaveAlpha),
              kSaveWritten);
    ASSERT_EQ(saveAsTiff(pageImage, big, kSaveAlpha), kSaveWritten);
    ASSERT_EQ(saveAsPsd(pageImage, psd, kSaveThumbnail | kSaveAlpha), kSaveWritten);
    // Compressed: the alpha sample goes into the strips and through the predictor with the
    // colour; in PSD RLE data the alpha channel has its own row counts.
    // clang-format off
    const struct { const char* file; SaveFlags flags; } compressed[] = {
        {"deflate.tif",  kSaveLittleEndian | kSaveThumbnail | compressionFlags(Compression::Deflate)},
        {"lzw.tif",      compressionFlags(Compression::Lzw)},
        {"lzw-le.tif",   kSaveLittleEndian | compressionFlags(Compression::Lzw)},
        {"packbits.tif", kSaveLittleEndian | compressionFlags(Compression::PackBits)},
        {"rle.psd",      kSaveThumbnail | compressionFlags(Compression::PackBits)},
    };
    // clang-format on
    std::string tiffs = "\"" + little + "\", \"" + big + "\"";
    std::string psds = "\"" + psd + "\"";
    for (const auto& f : compressed) {
        const std::string path = dir.file(f.file).string();
        const bool isPsd = path.ends_with(".psd");
        ASSERT_EQ(isPsd ? saveAsPsd(pageImage, path, f.flags | kSaveAlpha)
                        : saveAsTiff(pageImage, path, f.flags | kSaveAlpha),
                  kSaveWritten)
            << f.file;
        (isPsd ? psds : tiffs) += ", \"" + path + "\"";
    }
    if (c.noAlpha) {
        ASSERT_EQ(saveAsTiff(pageImage, dir.file("plain.tif").string(), 0), kSaveWritten);
        EXPECT_EQ(testsupport::readFileBytes(big),
                  testsupport::readFileBytes(dir.file("plain.tif")));
        return;
    }

    // The colour at the files' depth: sub-byte samples scaled to 8 bits, palette indices as
    // their entries.
    const bool indexed = c.colorSpace.rfind("[/Indexed", 0) == 0;
    for (auto& v : wanted) {
        if (indexed) {
            const int table[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
            v.assign(table[v[0]], table[v[0]] + 3);
        } else if (c.bits < 8) {
            for (int& k : v) {
                k = k * 255 / ((1 << c.bits) - 1);
            }
        }
    }
    Pixels alpha;
    for (int p = 0; p < kW * kH; ++p) {
        alpha.push_back({c.alpha(p % kW, p / kW)});
    }
    std::ostringstream s;
    s << "{\"width\": " << kW << ", \"height\": " << kH << ", \"bits\": " << c.tiffBits
      << ", \"photometric\": " << c.photometric << ", \"psd_mode\": " << c.psdMode
      << ", \"colour\": " << json(wanted) << ", \"alpha\": " << json(alpha)
      << ", \"tolerance\": " << (c.matte ? 2 : 0) << ", \"pdf\": \""
      << (c.mupdf ? dir.file("in.pdf").string() : "") << "\", \"tiff\": [" << tiffs
      << "], \"psd\": [" << psds << "]}";
    const std::string casePath = dir.file("case.json").string();
    std::ofstream(casePath) << s.str();
    const testsupport::ProcessResult check =
        testsupport::runProcess({ORLENTA_PYTHON, WRITERS_ALPHA_SCRIPT, casePath});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

int ramp(int x, int y) {
    return (x * 40 + y * 30 + 5) % 256;
}
int checker(int x, int y) {
    return (x + y) % 2;
}
// The mask pixel under each image pixel, by halves and by doubles.
int coarse(int x, int y) {
    return ramp(x / 2, y / 2);
}
int fine(int x, int y) {
    return ramp(2 * x + 1, 2 * y + 1);
}

const std::string kPalette = "[/Indexed /DeviceRGB 3 <FF000000FF000000FFFFFFFF>]";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Models, Alpha,
    ::testing::Values(
        AlphaCase{"RgbSameSize", "/DeviceRGB", 3, 8, "smask", kW, kH, 8, ramp, "", false,
                  2, 8, 3, ramp, true},
        AlphaCase{"GraySmallerMask", "/DeviceGray", 1, 8, "smask", 3, 2, 8, ramp, "", false,
                  1, 8, 1, coarse},
        AlphaCase{"CmykLargerMask", "/DeviceCMYK", 4, 8, "smask", 2 * kW, 2 * kH, 8, ramp, "", false,
                  5, 8, 4, fine},
        AlphaCase{"RgbMatte", "/DeviceRGB", 3, 8, "smask", kW, kH, 8,
                  [](int x, int y) { return 96 + ramp(x, y) % 160; }, "/Matte [1 1 1]", true,
                  2, 8, 3, [](int x, int y) { return 96 + ramp(x, y) % 160; }, true},
        // A matte short of the colour's components says nothing of the others: the colours
        // stay as stored rather than some undone and some not.
        AlphaCase{"RgbMatteShort", "/DeviceRGB", 3, 8, "smask", kW, kH, 8, ramp, "/Matte [0]", false,
                  2, 8, 3, ramp},
        AlphaCase{"CmykMatteShort", "/DeviceCMYK", 4, 8, "smask", kW, kH, 8, ramp, "/Matte [0 0]",
                  false, 5, 8, 4, ramp},
        AlphaCase{"GrayStencilMask", "/DeviceGray", 1, 8, "stencil", kW, kH, 1, checker, "", false,
                  1, 8, 1, [](int x, int y) { return checker(x, y) ? 0 : 255; }, true},
        AlphaCase{"StencilDecodeInverted", "/DeviceGray", 1, 8, "stencil", kW, kH, 1, checker,
                  "/Decode [1 0]", false,
                  1, 8, 1, [](int x, int y) { return checker(x, y) ? 255 : 0; }, true},
        AlphaCase{"Gray1BitSoftMask4Bit", "/DeviceGray", 1, 1, "smask", kW, kH, 4,
                  [](int x, int y) { return (x + 3 * y) % 16; }, "", false,
                  1, 8, 1, [](int x, int y) { return (x + 3 * y) % 16 * 17; }, true},
        AlphaCase{"IndexedRgb", kPalette, 1, 2, "smask", kW, kH, 8, ramp, "", false,
                  2, 8, 3, ramp, true},
        AlphaCase{"Rgb16", "/DeviceRGB", 3, 16, "smask", kW, kH, 8, ramp, "", false,
                  2, 16, 3, ramp},
        AlphaCase{"Lab", "[/Lab << /WhitePoint [0.9505 1 1.089] >>]", 3, 8, "smask", kW, kH, 8,
                  ramp, "", false, 8, 8, 9, ramp},
        AlphaCase{"DeviceNInks", "[/DeviceN [/A /B] /DeviceCMYK << /FunctionType 4 /Domain [0 1 0 1] "
                  "/Range [0 1 0 1 0 1 0 1] /Length 20 >>]", 2, 8, "smask", kW, kH, 8, ramp, "",
                  false, 5, 8, 7, ramp, false, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A mask of another size is sampled row by row: writing holds a row of each, never the image or
// the mask whole.
TEST(AlphaMemory, BuffersDoNotGrowWithTheImage) {
    testsupport::TempDir dir;
    testsupport::PdfBuilder pdf;
    testsupport::ImageSpec mask;
    mask.width = 3000;
    mask.height = 2000;
    mask.samples.assign(std::size_t{3000} * 2000, 128);
    mask.encoding = testsupport::Encoding::Flate;
    testsupport::ImageSpec rgb;
    rgb.width = 2000;
    rgb.height = 1500;
    rgb.components = 3;
    rgb.colorSpace = "/DeviceRGB";
    rgb.samples.assign(std::size_t{2000} * 1500 * 3, 77);
    rgb.encoding = testsupport::Encoding::Flate;
    rgb.extraEntries = "/SMask " + pdf.addImage(mask);
    pdf.addPage("q 200 0 0 150 0 0 cm /Im0 Do Q",
                testsupport::resources({{"Im0", pdf.addImage(rgb)}}));
    pdf.save(dir.file("big.pdf"));

    testsupport::RealHost host(dir.file("big.pdf").string());
    const std::vector<PDEElement> elements = host.pageImages(0);
    ASSERT_EQ(elements.size(), 1u);
    PageImage image;
    ASSERT_TRUE(image.readAttributes(elements[0]));
    // Raw, then compressed: the strips and the RLE channels are coded as the rows come.
    // clang-format off
    const struct { SaveFlags tiff, psd; } runs[] = {
        {kSaveAlpha,                                         kSaveAlpha},
        {kSaveAlpha | compressionFlags(Compression::Deflate), kSaveAlpha | compressionFlags(Compression::PackBits)},
        {kSaveAlpha | compressionFlags(Compression::Lzw),     kSaveAlpha | compressionFlags(Compression::PackBits)},
    };
    // clang-format on
    for (const auto& run : runs) {
        for (const bool psd : {false, true}) {
            const std::string path = dir.file(psd ? "out.psd" : "out.tif").string();
            AllocationProbe probe;
            ASSERT_EQ(psd ? saveAsPsd(image, path, run.psd) : saveAsTiff(image, path, run.tiff),
                      kSaveWritten);
            EXPECT_LT(probe.largest(), std::size_t{1} << 20)
                << (psd ? "PSD " : "TIFF ") << run.tiff;
        }
    }
    EXPECT_LT(std::filesystem::file_size(dir.file("out.psd")), 2000u * 1500);  // runs of 77
    ASSERT_EQ(saveAsPsd(image, dir.file("out.psd").string(), kSaveAlpha), kSaveWritten);
    EXPECT_GT(std::filesystem::file_size(dir.file("out.psd")), 2000u * 1500 * 4);
}

}  // namespace
