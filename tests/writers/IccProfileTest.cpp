// ICC profiles carried into the files: an ICCBased image (or an Indexed one over an ICCBased
// base) written through the real host with kSaveIccProfile carries its profile, unchanged, as
// TIFF tag 34675 and PSD resource 1039; Device, Cal and Lab images carry none; a profile the
// host cannot vouch for is left out with the image reported damaged. check_icc_profiles.py
// reads the files back with tiffinfo, exiftool, Pillow and psd-tools, and converts them to
// sRGB through their profiles (tificc, ImageMagick) to compare with Little CMS's own
// conversion of the PDF's samples.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "plugin/writers/PsdWriter.h"
#include "plugin/writers/TiffWriter.h"
#include "tests/support/IccFixtures.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"
#include "tests/support/SampleRows.h"
#include "tests/support/Subprocess.h"

using testsupport::IccFixture;

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 4;

enum class ProfileData {
    Fixture,    // the fixture's bytes as they are
    Truncated,  // cut to half its length
    Trailing,   // followed by bytes that are not part of it
    Placeholder,
    Huge,  // a Flate stream that inflates past 64 MiB
};

struct IccCase {
    const char* name;
    const char* model;       // as check_icc_profiles.py names it
    std::string colorSpace;  // PDF syntax; $P stands for the profile stream
    int components;          // of the image samples
    std::optional<IccFixture> fixture;
    ProfileData data = ProfileData::Fixture;
    int profileN = 0;  // the /N of the profile stream; 0: as the fixture's family has
    std::vector<std::vector<int>> table = {};
    const char* damage = "";  // the host's reason, when the profile is refused
};

int familyComponents(IccFixture f) {
    return f == IccFixture::LinearGray ? 1 : f == IccFixture::WideRgb ? 3 : 4;
}

// Spread over the range so that every channel takes many values, dark to light.
int sample(const IccCase& c, int p, int k) {
    if (!c.table.empty()) {
        return p % static_cast<int>(c.table.size());
    }
    return (p * 53 + k * 97 + 11) % 256;
}

// "hival <entries>" of an Indexed space.
std::string hexTable(const std::vector<std::vector<int>>& table) {
    return std::to_string(table.size() - 1) + " " + testsupport::pdfHexString(table);
}

std::string profileStream(testsupport::PdfBuilder& pdf, const IccCase& c, std::string& bytes) {
    const int n = c.profileN != 0 ? c.profileN : familyComponents(*c.fixture);
    const std::string dict = "<< /N " + std::to_string(n);
    switch (c.data) {
        case ProfileData::Fixture:
            bytes = testsupport::iccProfileBytes(*c.fixture);
            break;
        case ProfileData::Truncated:
            bytes = testsupport::iccProfileBytes(*c.fixture);
            bytes.resize(bytes.size() / 2);
            break;
        case ProfileData::Trailing:
            bytes = testsupport::iccProfileBytes(*c.fixture);
            return pdf.addStream(dict + " >>", bytes + std::string(7, '\x55'));
        case ProfileData::Placeholder:
            return pdf.addIccProfile(n);
        case ProfileData::Huge: {
            testsupport::ImageSpec zeros;
            zeros.width = 1024;
            zeros.height = 65 * 1024 + 1;  // one row past 65 MiB
            zeros.samples.assign(std::size_t{1024} * zeros.height, 0);
            zeros.encoding = testsupport::Encoding::Flate;
            const testsupport::EncodedData encoded = testsupport::encodeSamples(zeros);
            return pdf.addStream(dict + " " + encoded.filterEntries + " >>", encoded.bytes);
        }
    }
    return pdf.addStream(dict + " >>", bytes);
}

std::string jsonList(const std::vector<std::vector<int>>& rows) {
    std::ostringstream s;
    s << "[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        s << (i ? ", [" : "[");
        for (std::size_t k = 0; k < rows[i].size(); ++k) {
            s << (k ? ", " : "") << rows[i][k];
        }
        s << "]";
    }
    s << "]";
    return s.str();
}

class IccProfiles : public ::testing::TestWithParam<IccCase> {};

TEST_P(IccProfiles, FilesCarryTheImagesOwnProfileOrNone) {
    const IccCase& c = GetParam();
    testsupport::TempDir dir;
    testsupport::PdfBuilder pdf;
    std::string profile;  // the bytes a reader must find; empty when none is embedded
    std::string space = c.colorSpace;
    if (auto at = space.find("$P"); at != std::string::npos) {
        space.replace(at, 2, profileStream(pdf, c, profile));
    }
    if (auto at = space.find("$T"); at != std::string::npos) {
        space.replace(at, 2, hexTable(c.table));
    }
    if (*c.damage != '\0') {
        profile.clear();
    }

    std::vector<std::vector<int>> pixels;
    testsupport::ImageSpec recipe;
    recipe.width = kWidth;
    recipe.height = kHeight;
    recipe.components = c.components;
    recipe.colorSpace = space;
    recipe.encoding = testsupport::Encoding::Flate;
    for (int p = 0; p < kWidth * kHeight; ++p) {
        pixels.emplace_back();
        for (int k = 0; k < c.components; ++k) {
            pixels.back().push_back(sample(c, p, k));
            recipe.samples.push_back(static_cast<std::uint8_t>(sample(c, p, k)));
        }
    }
    const std::string image = pdf.addImage(recipe);
    pdf.addPage("q 8 0 0 4 0 0 cm /Im0 Do Q", testsupport::resources({{"Im0", image}}), 0, 8, 4);
    pdf.save(dir.file("in.pdf"));
    testsupport::writeFileBytes(dir.file("profile.icc"), profile);

    testsupport::RealHost host(dir.file("in.pdf").string());
    host.app().problemLog().beginCommand();
    const std::vector<PDEElement> elements = host.pageImages(0);
    ASSERT_EQ(elements.size(), 1u);
    PageImage pageImage;
    ASSERT_TRUE(pageImage.readAttributes(elements[0]));

    const std::string little = dir.file("little.tif").string();
    const std::string big = dir.file("big.tif").string();
    const std::string psd = dir.file("out.psd").string();
    const std::string plain = dir.file("plain.tif").string();
    ASSERT_EQ(saveAsTiff(pageImage, little, kSaveLittleEndian | kSaveThumbnail | kSaveIccProfile),
              kSaveWritten);
    ASSERT_EQ(saveAsTiff(pageImage, big, kSaveIccProfile), kSaveWritten);
    ASSERT_EQ(saveAsPsd(pageImage, psd, kSaveThumbnail | kSaveIccProfile), kSaveWritten);
    ASSERT_EQ(saveAsTiff(pageImage, plain, kSaveLittleEndian), kSaveWritten);
    // Compressed: the profile's block among the strips' offsets and counts, still in tag order.
    const std::string lzw = dir.file("lzw.tif").string();
    const std::string deflate = dir.file("deflate.tif").string();
    const std::string rle = dir.file("rle.psd").string();
    ASSERT_EQ(saveAsTiff(pageImage, lzw,
                         kSaveLittleEndian | kSaveThumbnail | kSaveIccProfile |
                             compressionFlags(Compression::Lzw)),
              kSaveWritten);
    ASSERT_EQ(
        saveAsTiff(pageImage, deflate, kSaveIccProfile | compressionFlags(Compression::Deflate)),
        kSaveWritten);
    ASSERT_EQ(saveAsPsd(pageImage, rle,
                        kSaveThumbnail | kSaveIccProfile | compressionFlags(Compression::PackBits)),
              kSaveWritten);

    // A refused profile is noted against the image, once, with the host's reason; any other
    // case reports nothing.
    const auto& problems = host.app().problemLog().problems();
    if (*c.damage != '\0') {
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].kind, viewer::ProblemRecord::Kind::Noted);
        EXPECT_NE(problems[0].reason.find(c.damage), std::string::npos) << problems[0].reason;
        EXPECT_NE(problems[0].reason.find("the file carries no profile"), std::string::npos);
    } else {
        EXPECT_TRUE(problems.empty()) << problems[0].reason;
    }
    host.app().problemLog().endCommand();

    std::ostringstream json;
    json << "{\"model\": \"" << c.model << "\", \"width\": " << kWidth
         << ", \"height\": " << kHeight << ", \"samples\": " << jsonList(pixels)
         << ", \"table\": " << jsonList(c.table) << ", \"profile\": \""
         << dir.file("profile.icc").string()
         << "\", \"embedded\": " << (profile.empty() ? "false" : "true")
         << ", \"files\": [{\"path\": \"" << little << "\", \"format\": \"tiff\"}, {\"path\": \""
         << big << "\", \"format\": \"tiff\"}, {\"path\": \"" << psd
         << "\", \"format\": \"psd\"}, {\"path\": \"" << lzw
         << "\", \"format\": \"tiff\"}, {\"path\": \"" << deflate
         << "\", \"format\": \"tiff\"}, {\"path\": \"" << rle
         << "\", \"format\": \"psd\"}], \"plain\": \"" << plain << "\"}";
    const std::string casePath = dir.file("case.json").string();
    std::ofstream(casePath) << json.str();
    const testsupport::ProcessResult check =
        testsupport::runProcess({ORLENTA_PYTHON, WRITERS_ICC_SCRIPT, casePath});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

const std::vector<std::vector<int>> kRgbTable = {
    {230, 40, 120}, {20, 200, 60}, {30, 60, 220}, {250, 250, 240}, {10, 10, 10}};
const std::vector<std::vector<int>> kCmykTable = {
    {0, 180, 40, 0}, {200, 0, 160, 20}, {0, 0, 0, 255}, {10, 20, 30, 0}};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Models, IccProfiles,
    ::testing::Values(
        IccCase{"IccGray",        "Gray",        "[/ICCBased $P]",            1, IccFixture::LinearGray},
        IccCase{"IccRgb",         "RGB",         "[/ICCBased $P]",            3, IccFixture::WideRgb},
        IccCase{"IccCmyk",        "CMYK",        "[/ICCBased $P]",            4, IccFixture::SimpleCmyk},
        IccCase{"IndexedIccRgb",  "IndexedRGB",  "[/Indexed [/ICCBased $P] $T]", 1, IccFixture::WideRgb,
                ProfileData::Fixture, 0, kRgbTable},
        IccCase{"IndexedIccCmyk", "IndexedCMYK", "[/Indexed [/ICCBased $P] $T]", 1, IccFixture::SimpleCmyk,
                ProfileData::Fixture, 0, kCmykTable},
        IccCase{"TrailingBytes",  "RGB",         "[/ICCBased $P]",            3, IccFixture::WideRgb,
                ProfileData::Trailing},
        IccCase{"DeviceRgb",      "RGB",         "/DeviceRGB",                3, std::nullopt},
        IccCase{"DeviceCmyk",     "CMYK",        "/DeviceCMYK",               4, std::nullopt},
        IccCase{"CalRgb",         "RGB",         "[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]", 3, std::nullopt},
        IccCase{"Lab",            "Lab",         "[/Lab << /WhitePoint [0.9505 1 1.089] >>]",    3, std::nullopt},
        IccCase{"IndexedDeviceRgb", "IndexedRGB", "[/Indexed /DeviceRGB $T]", 1, std::nullopt,
                ProfileData::Fixture, 0, kRgbTable},
        IccCase{"NoIccHeader",    "RGB",         "[/ICCBased $P]",            3, IccFixture::WideRgb,
                ProfileData::Placeholder, 0, {}, "holds only 19 bytes"},
        IccCase{"Truncated",      "RGB",         "[/ICCBased $P]",            3, IccFixture::WideRgb,
                ProfileData::Truncated, 0, {}, "but holds"},
        IccCase{"GrayProfileForRgb", "RGB",      "[/ICCBased $P]",            3, IccFixture::LinearGray,
                ProfileData::Fixture, 3, {}, "describes GRAY data, but its colour space has 3 components"},
        IccCase{"Over64MiB",      "RGB",         "[/ICCBased $P]",            3, IccFixture::WideRgb,
                ProfileData::Huge, 3, {}, "larger than 64 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
