// Colour-space descriptions read from the PDF objects, one case per family and per way a
// space can be written (array, named resource, inline abbreviation, table string or stream).
#include <gtest/gtest.h>

#include <functional>

#include "tests/viewer/ViewerTestUtil.h"

namespace {

using testsupport::ImageSpec;
using testsupport::PdfBuilder;
using testsupport::TempDir;

const char* const kWhite = "<< /WhitePoint [0.9505 1 1.089] >>";
const char* const kTint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>";

std::string hexTable(int bytes) {
    std::string out = "<";
    for (int i = 0; i < bytes; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", i & 0xFF);
        out += digits;
    }
    return out + ">";
}

struct SpaceCase {
    const char* name;
    // Writes what the space needs and returns (image /ColorSpace, /ColorSpace resources).
    std::function<std::pair<std::string, std::string>(PdfBuilder&)> write;
    bool inlineImage;
    std::string family;
    int components;
    std::string baseFamily = "";
    int baseComponents = 0;
    int hival = -1;
    std::vector<std::uint8_t> tableHead = {};  // the first table bytes expected
    std::size_t tableSize = 0;
};

std::function<std::pair<std::string, std::string>(PdfBuilder&)> plain(std::string space) {
    return [space](PdfBuilder&) { return std::make_pair(space, std::string()); };
}

class ColorSpaceDescription : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(ColorSpaceDescription, ReadsTheFamilyFromThePdfObjects) {
    const SpaceCase& c = GetParam();
    TempDir dir;
    PdfBuilder pdf;
    auto [space, resources] = c.write(pdf);
    ImageSpec recipe;
    recipe.colorSpace = space;
    recipe.components = std::max(1, c.components);
    recipe.samples.assign(recipe.components, 0);
    std::string content =
        c.inlineImage ? "q 10 0 0 10 0 0 cm " + testsupport::inlineImage(recipe) + " Q" : "/Im0 Do";
    std::string xobjects = c.inlineImage ? "" : "/XObject << /Im0 " + pdf.addImage(recipe) + " >>";
    pdf.addPage(content, "<< " + xobjects + " /ColorSpace << " + resources + " >> >>");
    auto file = dir.file("cs.pdf");
    pdf.save(file);

    auto doc = viewer::pdf::PdfDocument::open(file.string());
    auto page = doc->loadContent(0);
    auto images = viewertest::imagesOf(*page);
    ASSERT_EQ(images.size(), 1u);
    ASSERT_TRUE(images[0]->colorSpace.has_value());
    const auto& desc = *images[0]->colorSpace;
    EXPECT_EQ(desc.family, c.family);
    EXPECT_EQ(desc.components, c.components);
    EXPECT_EQ(desc.baseFamily, c.baseFamily);
    EXPECT_EQ(desc.baseComponents, c.baseComponents);
    EXPECT_EQ(desc.hival, c.hival);
    EXPECT_EQ(desc.table.size(), c.tableSize);
    ASSERT_GE(desc.table.size(), c.tableHead.size());
    EXPECT_TRUE(std::equal(c.tableHead.begin(), c.tableHead.end(), desc.table.begin()));
}

std::vector<SpaceCase> cases() {
    std::vector<SpaceCase> v;
    v.push_back({"DeviceGray", plain("/DeviceGray"), false, "DeviceGray", 1});
    v.push_back({"DeviceRGB", plain("/DeviceRGB"), false, "DeviceRGB", 3});
    v.push_back({"DeviceCMYK", plain("/DeviceCMYK"), false, "DeviceCMYK", 4});
    v.push_back({"CalGray", plain(std::string("[/CalGray ") + kWhite + "]"), false, "CalGray", 1});
    v.push_back({"CalRGB", plain(std::string("[/CalRGB ") + kWhite + "]"), false, "CalRGB", 3});
    v.push_back({"Lab", plain(std::string("[/Lab ") + kWhite + "]"), false, "Lab", 3});
    for (int n : {1, 2, 3, 4}) {
        v.push_back({n == 1   ? "IccN1"
                     : n == 2 ? "IccN2"
                     : n == 3 ? "IccN3"
                              : "IccN4",
                     [n](PdfBuilder& pdf) {
                         return std::make_pair("[/ICCBased " + pdf.addIccProfile(n) + "]",
                                               std::string());
                     },
                     false, "ICCBased", n});
    }
    v.push_back({"IccWithoutNTakesTheAlternate",
                 [](PdfBuilder& pdf) {
                     return std::make_pair(
                         "[/ICCBased " + pdf.addStream("<< /Alternate /DeviceCMYK >>", "x") + "]",
                         std::string());
                 },
                 false, "ICCBased", 4});
    v.push_back({"IndexedRgbString",
                 plain("[/Indexed /DeviceRGB 1 <FF00000000FF>]"),
                 false,
                 "Indexed",
                 1,
                 "DeviceRGB",
                 3,
                 1,
                 {0xFF, 0, 0, 0, 0, 0xFF},
                 6});
    v.push_back({"IndexedCmykStream",
                 [](PdfBuilder& pdf) {
                     std::string table(64, '\0');
                     for (int i = 0; i < 64; ++i) {
                         table[i] = static_cast<char>(i * 3);
                     }
                     return std::make_pair(
                         "[/Indexed /DeviceCMYK 15 " + pdf.addStream("<< >>", table) + "]",
                         std::string());
                 },
                 false,
                 "Indexed",
                 1,
                 "DeviceCMYK",
                 4,
                 15,
                 {0, 3, 6, 9, 12},
                 64});
    v.push_back({"IndexedShortTableIsZeroPadded",
                 plain("[/Indexed /DeviceRGB 3 <0102030405>]"),
                 false,
                 "Indexed",
                 1,
                 "DeviceRGB",
                 3,
                 3,
                 {1, 2, 3, 4, 5, 0, 0},
                 12});
    v.push_back({"IndexedHivalClampedTo255",
                 plain("[/Indexed /DeviceRGB 300 " + hexTable(900) + "]"),
                 false,
                 "Indexed",
                 1,
                 "DeviceRGB",
                 3,
                 255,
                 {0, 1, 2},
                 768});
    v.push_back({"IndexedOverLab",
                 plain(std::string("[/Indexed [/Lab ") + kWhite + "] 0 <102030>]"),
                 false,
                 "Indexed",
                 1,
                 "Lab",
                 3,
                 0,
                 {0x10, 0x20, 0x30},
                 3});
    v.push_back({"IndexedOverGray",
                 plain("[/Indexed /DeviceGray 2 <00807F>]"),
                 false,
                 "Indexed",
                 1,
                 "DeviceGray",
                 1,
                 2,
                 {0, 0x80, 0x7F},
                 3});
    v.push_back({"IndexedOverNamedIcc",
                 [](PdfBuilder& pdf) {
                     return std::make_pair(std::string("[/Indexed /CS1 0 <AABBCC>]"),
                                           "/CS1 [/ICCBased " + pdf.addIccProfile(3) + "]");
                 },
                 false,
                 "Indexed",
                 1,
                 "ICCBased",
                 3,
                 0,
                 {0xAA, 0xBB, 0xCC},
                 3});
    v.push_back({"Separation",
                 [](PdfBuilder& pdf) {
                     return std::make_pair("[/Separation /Spot /DeviceCMYK " + pdf.add(kTint) + "]",
                                           std::string());
                 },
                 false, "Separation", 1});
    v.push_back({"DeviceN",
                 [](PdfBuilder& pdf) {
                     return std::make_pair(
                         "[/DeviceN [/A /B /C] /DeviceCMYK " + pdf.add(kTint) + "]", std::string());
                 },
                 false, "DeviceN", 3});
    v.push_back({"NamedResource",
                 [](PdfBuilder&) {
                     return std::make_pair(std::string("/CS0"),
                                           std::string("/CS0 [/CalRGB ") + kWhite + "]");
                 },
                 false, "CalRGB", 3});
    v.push_back({"MissingNamedResource", plain("/Nowhere"), false, "", 0});
    v.push_back({"InlineAbbreviatedIndexed",
                 plain("[/I /RGB 1 <FF00000000FF>]"),
                 true,
                 "Indexed",
                 1,
                 "DeviceRGB",
                 3,
                 1,
                 {0xFF, 0, 0, 0, 0, 0xFF},
                 6});
    v.push_back({"InlineNamedResource",
                 [](PdfBuilder&) {
                     return std::make_pair(std::string("/CS0"),
                                           std::string("/CS0 [/Indexed /DeviceCMYK 0 <01020304>]"));
                 },
                 true,
                 "Indexed",
                 1,
                 "DeviceCMYK",
                 4,
                 0,
                 {1, 2, 3, 4},
                 4});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Families, ColorSpaceDescription, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColorSpaceDescription, PatternSpaceIsNamedWithoutComponents) {
    TempDir dir;
    PdfBuilder pdf;
    ImageSpec recipe;
    recipe.colorSpace = "/Pattern";
    recipe.samples = {0};
    auto opened = viewertest::openSingleImage(dir, recipe);
    ASSERT_NE(opened.image, nullptr);
    EXPECT_EQ(opened.image->colorSpace->family, "Pattern");
    EXPECT_EQ(opened.image->dataLength, 0u);
}

}  // namespace
