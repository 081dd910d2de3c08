// Indexed images over the bases that classification leaves Unknown (DeviceGray, CalGray,
// Separation, DeviceN), end to end on the real host: the writers put every index through the
// colour table into the base. The files are read back by libtiff, Pillow and psd-tools
// (validate_outputs.py, as the image of the table's values in the base would be), and the gray
// ones are compared with poppler's own decode of the PDF (pdfimages).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plugin/writers/PsdWriter.h"
#include "plugin/writers/TiffWriter.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"
#include "tests/support/Subprocess.h"

namespace {

constexpr int kWidth = 5;
constexpr int kHeight = 2;
constexpr int kDpi = 150;

struct BaseCase {
    const char* name;
    std::string base;        // PDF syntax of the base; "$TINT2" stands for a 2-in function
    const char* equivalent;  // the validate_outputs.py model of the table's values in the base
    int bits;                // of the indices
    std::vector<std::vector<int>> table;
    bool poppler;  // whether poppler's decode is the table's gray, to compare with
};

void PrintTo(const BaseCase& c, std::ostream* os) {
    *os << c.name;
}

int indexOf(const BaseCase& c, int pixel) {
    return (pixel * 3 + 1) % static_cast<int>(c.table.size());
}

std::vector<std::uint8_t> packIndices(const BaseCase& c) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < kHeight; ++y) {
        std::uint32_t acc = 0;
        int accBits = 0;
        for (int x = 0; x < kWidth; ++x) {
            acc = acc << c.bits | static_cast<std::uint32_t>(indexOf(c, y * kWidth + x));
            accBits += c.bits;
            if (accBits >= 8) {
                out.push_back(static_cast<std::uint8_t>(acc >> (accBits - 8)));
                accBits -= 8;
            }
        }
        if (accBits > 0) {
            out.push_back(static_cast<std::uint8_t>(acc << (8 - accBits)));
        }
    }
    return out;
}

std::string hexTable(const BaseCase& c) {
    std::ostringstream s;
    s << "<";
    for (const auto& entry : c.table) {
        for (int v : entry) {
            s << "0123456789ABCDEF"[v >> 4] << "0123456789ABCDEF"[v & 15];
        }
    }
    s << ">";
    return s.str();
}

// The case for validate_outputs.py: an 8-bit image in the base whose samples are the table
// entries of the indices (for IndexedGray, the indices with the table).
std::string validationCase(const BaseCase& c, const std::vector<std::string>& files) {
    const bool indexed = std::string(c.equivalent) == "IndexedGray";
    std::ostringstream s;
    s << "{\"model\": \"" << c.equivalent
      << "\", \"bits\": 8, \"components\": " << (indexed ? 1 : c.table[0].size())
      << ", \"width\": " << kWidth << ", \"height\": " << kHeight << ", \"dpi\": [" << kDpi << ", "
      << kDpi << "]";
    s << ", \"samples\": [";
    for (int p = 0; p < kWidth * kHeight; ++p) {
        const auto& entry = c.table[static_cast<std::size_t>(indexOf(c, p))];
        s << (p ? ", [" : "[");
        if (indexed) {
            s << indexOf(c, p);
        } else {
            for (std::size_t k = 0; k < entry.size(); ++k) {
                s << (k ? ", " : "") << entry[k];
            }
        }
        s << "]";
    }
    s << "], \"table\": [";
    for (std::size_t i = 0; indexed && i < c.table.size(); ++i) {
        s << (i ? ", [" : "[") << c.table[i][0] << "]";
    }
    s << "], \"files\": [";
    for (std::size_t i = 0; i < files.size(); ++i) {
        s << (i ? ", " : "") << files[i];
    }
    s << "]}";
    return s.str();
}

class IndexedBase : public ::testing::TestWithParam<BaseCase> {};

TEST_P(IndexedBase, IsWrittenThroughItsTableIntoTheBase) {
    const BaseCase& c = GetParam();
    testsupport::TempDir dir;
    testsupport::PdfBuilder pdf;
    std::string base = c.base;
    if (auto at = base.find("$TINT2"); at != std::string::npos) {
        base.replace(at, 6,
                     pdf.addStream("<< /FunctionType 4 /Domain [0 1 0 1] "
                                   "/Range [0 1 0 1 0 1 0 1] >>",
                                   "{ pop pop 0 0 0 0 }"));
    }
    testsupport::ImageSpec recipe;
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.bitsPerComponent = c.bits;
    recipe.samples = packIndices(c);
    recipe.encoding = testsupport::Encoding::Flate;
    recipe.colorSpace =
        "[/Indexed " + base + " " + std::to_string(c.table.size() - 1) + " " + hexTable(c) + "]";
    const std::string image = pdf.addImage(recipe);
    const double side = 72.0 / kDpi;
    std::ostringstream content;
    content << "q " << kWidth * side << " 0 0 " << kHeight * side << " 10 10 cm /Im0 Do Q";
    pdf.addPage(content.str(), testsupport::resources({{"Im0", image}}));
    const std::string pdfPath = dir.file("in.pdf").string();
    pdf.save(pdfPath);

    testsupport::RealHost host(pdfPath);
    const std::vector<PDEElement> elements = host.pageImages(0);
    ASSERT_EQ(elements.size(), 1u);
    PageImage pageImage;
    ASSERT_TRUE(pageImage.readAttributes(elements[0]));
    const std::string little = dir.file("little.tif").string();
    const std::string big = dir.file("big.tif").string();
    const std::string psd = dir.file("out.psd").string();
    ASSERT_EQ(saveAsTiff(pageImage, little, kSaveLittleEndian | kSaveThumbnail), kSaveWritten);
    ASSERT_EQ(saveAsTiff(pageImage, big, 0), kSaveWritten);
    ASSERT_EQ(saveAsPsd(pageImage, psd, kSaveThumbnail), kSaveWritten);

    const std::string casePath = dir.file("case.json").string();
    std::ofstream(casePath) << validationCase(
        c, {"{\"path\": \"" + little + "\", \"format\": \"tiff\", \"thumbnail\": true}",
            "{\"path\": \"" + big + "\", \"format\": \"tiff\"}",
            "{\"path\": \"" + psd + "\", \"format\": \"psd\", \"thumbnail\": true}"});
    const testsupport::ProcessResult check =
        testsupport::runProcess({ORLENTA_PYTHON, WRITERS_VALIDATE_SCRIPT, casePath});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;

    if (c.poppler) {
        const testsupport::ProcessResult compared = testsupport::runProcess(
            {ORLENTA_PYTHON, WRITERS_COMPARE_SCRIPT, pdfPath, "1", little, big, psd});
        EXPECT_EQ(compared.exitCode, 0) << compared.out << compared.err;
    }
}

const std::vector<std::vector<int>> kGrayTable = {{30}, {200}, {90}, {255}};
const std::string kSpotOverGray =
    "[/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>]";

INSTANTIATE_TEST_SUITE_P(
    Bases, IndexedBase,
    ::testing::Values(
        BaseCase{"DeviceGray", "/DeviceGray", "IndexedGray", 8, kGrayTable, true},
        BaseCase{"DeviceGrayTwoBitIndices", "/DeviceGray", "IndexedGray", 2, kGrayTable, true},
        // Poppler shows CalGray colorimetrically, not as the stored gray.
        BaseCase{"CalGray", "[/CalGray << /WhitePoint [0.9505 1 1.089] >>]", "IndexedGray", 8,
                 kGrayTable, false},
        // Full tint is black: poppler's decode through the linear inverting alternate.
        BaseCase{"Separation", kSpotOverGray, "Separation", 8, kGrayTable, true},
        BaseCase{"DeviceNTwoInks",
                 "[/DeviceN [/A /B] /DeviceCMYK $TINT2]",
                 "DeviceN",
                 8,
                 {{0, 255}, {10, 20}, {128, 64}},
                 false},
        BaseCase{"DeviceNOneInk",
                 "[/DeviceN [/A] /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] "
                 "/N 1 >>]",
                 "DeviceN", 4, kGrayTable, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A real Indexed-over-DeviceGray file from another project's test suite.
TEST(IndexedBase, ARealGrayPaletteMatchesPopplersDecode) {
    const std::filesystem::path pdf =
        std::filesystem::path(ORLENTA_CORPUS_DIR) / "pypdf_grayscale-image.pdf";
    if (!std::filesystem::exists(pdf)) {
        GTEST_SKIP() << pdf << " absent";
    }
    testsupport::TempDir dir;
    testsupport::RealHost host(pdf.string());
    const std::vector<PDEElement> elements = host.pageImages(0);
    ASSERT_EQ(elements.size(), 1u);
    PageImage pageImage;
    ASSERT_TRUE(pageImage.readAttributes(elements[0]));
    const std::string tiff = dir.file("gray.tif").string();
    const std::string psd = dir.file("gray.psd").string();
    ASSERT_EQ(saveAsTiff(pageImage, tiff, kSaveThumbnail), kSaveWritten);
    ASSERT_EQ(saveAsPsd(pageImage, psd, 0), kSaveWritten);
    const testsupport::ProcessResult compared = testsupport::runProcess(
        {ORLENTA_PYTHON, WRITERS_COMPARE_SCRIPT, pdf.string(), "1", tiff, psd});
    EXPECT_EQ(compared.exitCode, 0) << compared.out << compared.err;
}

}  // namespace
