// Colour-space descriptions read from the PDF objects, one case per family and per way a
// space can be written (array, named resource, inline abbreviation, table string or stream).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <functional>

#include "tests/viewer/ViewerTestUtil.h"

namespace {

using testsupport::ImageSpec;
using testsupport::PdfBuilder;
using testsupport::TempDir;

// WhitePoint is a required entry of the CalGray, CalRGB and Lab dictionaries, so those three
// families share this one.
const char* const kWhite = "<< /WhitePoint [0.9505 1 1.089] >>";
const char* const kTint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>";

// Builds a PDF hex string whose bytes count up from 00 and start again after FF, so byte i of a
// decoded table is i modulo 256.
std::string hexTable(int bytes) {
    std::string out = "<";
    for (int i = 0; i < bytes; ++i) {
        char digits[3];
        // The mask keeps each value to the two digits that fit beside the terminator: i = 256
        // writes 00, where unmasked it would be 100 cut to 10.
        std::snprintf(digits, sizeof digits, "%02X", i & 0xFF);
        out += digits;
    }
    return out + ">";
}

// One way of writing a colour space and the description expected from it. The defaults are what a
// space without a base and a table must give, so only the Indexed cases fill in the last five
// fields.
struct SpaceCase {
    const char* name;
    // Writes what the space needs and returns (image /ColorSpace, /ColorSpace resources).
    std::function<std::pair<std::string, std::string>(PdfBuilder&)> write;
    bool inlineImage;
    std::string family;
    int components;
    std::string baseFamily = "";
    int baseComponents = 0;
    // -1 stands for no table, because 0 is a real value: an Indexed space with a single entry.
    int hival = -1;
    std::vector<std::uint8_t> tableHead = {};  // the first table bytes expected
    // The size of the whole table, compared exactly, while tableHead is only matched as a prefix.
    std::size_t tableSize = 0;
};

// For a space that is complete in its own text and needs neither further objects nor resources.
// The string is captured by value because the function is called long after this one has returned.
std::function<std::pair<std::string, std::string>(PdfBuilder&)> plain(std::string space) {
    return [space](PdfBuilder&) { return std::make_pair(space, std::string()); };
}

class ColorSpaceDescription : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(ColorSpaceDescription, ReadsTheFamilyFromThePdfObjects) {
    const SpaceCase& c = GetParam();
    TempDir dir;
    PdfBuilder pdf;
    // This must come first and on the same builder: a case may add streams or functions to the
    // file, and the text it returns refers to them.
    auto [space, resources] = c.write(pdf);
    ImageSpec recipe;
    recipe.colorSpace = space;
    // MissingNamedResource expects 0 components, yet its image still needs a sample byte to be
    // written.
    recipe.components = std::max(1, c.components);
    recipe.samples.assign(recipe.components, 0);
    std::string content =
        c.inlineImage ? "q 10 0 0 10 0 0 cm " + testsupport::inlineImage(recipe) + " Q" : "/Im0 Do";
    // The image object is added only for the XObject form; an inline image has its samples in the
    // page content and leaves no XObject resource.
    std::string xobjects = c.inlineImage ? "" : "/XObject << /Im0 " + pdf.addImage(recipe) + " >>";
    pdf.addPage(content, "<< " + xobjects + " /ColorSpace << " + resources + " >> >>");
    auto file = dir.file("cs.pdf");
    pdf.save(file);

    auto doc = viewer::pdf::PdfDocument::open(file.string());
    auto page = doc->loadContent(0);
    auto images = viewertest::imagesOf(*page);
    ASSERT_EQ(images.size(), 1u);
    // Even a name that cannot be resolved gives a description, with an empty family and 0
    // components. Null is kept for the refused spaces tested further down.
    ASSERT_NE(images[0]->colorSpace, nullptr);
    const auto& desc = *images[0]->colorSpace;
    EXPECT_EQ(desc.family, c.family);
    EXPECT_EQ(desc.components, c.components);
    EXPECT_EQ(desc.baseFamily, c.baseFamily);
    EXPECT_EQ(desc.baseComponents, c.baseComponents);
    EXPECT_EQ(desc.hival, c.hival);
    EXPECT_EQ(desc.table.size(), c.tableSize);
    // Stops the test before the comparison below, which would read past the end of a table shorter
    // than tableHead.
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
    // PDF itself allows an N of 1, 3 or 4; the case with 2 expects the count to be reported as
    // written all the same. The names are picked from literals because SpaceCase keeps only a
    // pointer to them.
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
    // With no N in the stream, the count is that of the alternate space, 4 for DeviceCMYK, while
    // the family stays ICCBased.
    v.push_back({"IccWithoutNTakesTheAlternate",
                 [](PdfBuilder& pdf) {
                     return std::make_pair(
                         "[/ICCBased " + pdf.addStream("<< /Alternate /DeviceCMYK >>", "x") + "]",
                         std::string());
                 },
                 false, "ICCBased", 4});
    // hival is the highest index, not the number of entries: 1 means two entries of three bytes,
    // so 6 in all.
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
    // The table as a stream: (15 + 1) entries × 4 bytes = 64. The fifth byte of the expected head,
    // 12, already belongs to the second entry.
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
    // Four entries of three bytes need 12, but the string holds 5. The table must still have its
    // full size, with the remaining seven bytes zero.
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
    // An index is at most 255, so 300 is cut to that and the table to 256 × 3 = 768 bytes. The 900
    // bytes supplied are more than enough, so no padding is involved.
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
    // The base is an array of its own, and hival 0 is the smallest table: one entry of three
    // bytes.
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
    // The base is given by name and has to be looked up in the page's ColorSpace resources; the
    // description reports the family found there, not the name.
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
    // The count is that of the colorant, 1, not the four components of the alternate space.
    v.push_back({"Separation",
                 [](PdfBuilder& pdf) {
                     return std::make_pair("[/Separation /Spot /DeviceCMYK " + pdf.add(kTint) + "]",
                                           std::string());
                 },
                 false, "Separation", 1});
    // The count is the length of the names array, 3, again independent of the four-component
    // alternate.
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
    // Inline images may shorten the names: /I and /RGB must come out as the full Indexed and
    // DeviceRGB.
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
    // An inline image can also name a space from the page's resources, here a table of one
    // four-byte entry.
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

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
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
    // The length is 0 although the image was given a sample byte, so it is not taken from the data
    // supplied.
    EXPECT_EQ(opened.image->dataLength, 0u);
}

}  // namespace

namespace {

// The peak resident memory of this process so far, in bytes.
std::size_t peakMemory() {
    // Linux reports ru_maxrss in kilobytes. It is a high-water mark that never falls, so a later
    // reading shows growth only beyond the highest use so far.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

// 64 MiB of room for ordinary work, far below the 256 MiB that the table stream in the last test
// expands to.
constexpr std::size_t kMemorySlack = 64u << 20;

// The claimed count is only text in the dictionary and the body is a few bytes, so a file with a
// huge claim stays tiny.
std::string iccSpace(PdfBuilder& pdf, long long n) {
    return "[/ICCBased " + pdf.addStream("<< /N " + std::to_string(n) + " >>", "profile") + "]";
}

// An array of distinct colorant names: names(3) gives [ /Ink0 /Ink1 /Ink2].
std::string names(int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        out += " /Ink" + std::to_string(i);
    }
    return out + "]";
}

struct HostileCase {
    const char* name;
    std::function<std::pair<std::string, std::string>(PdfBuilder&)> write;
    bool inlineImage;
    // Matched as a part of the error's text, so a case may give just the fragment that matters.
    const char* reason;  // what the refusal says
};

class HostileComponentCount : public ::testing::TestWithParam<HostileCase> {};

// Refused as damaged data: the image stays in the tree without a colour space, opening its
// samples fails with the reason, and nothing is sized by the claimed count.
TEST_P(HostileComponentCount, RefusesTheImageWithoutBelievingTheCount) {
    const HostileCase& c = GetParam();
    TempDir dir;
    PdfBuilder pdf;
    auto [space, resources] = c.write(pdf);
    ImageSpec recipe;
    recipe.width = 2;
    recipe.height = 2;
    recipe.colorSpace = space;
    recipe.samples.assign(4, 1);
    std::string content =
        c.inlineImage ? "q 10 0 0 10 0 0 cm " + testsupport::inlineImage(recipe) + " Q" : "/Im0 Do";
    std::string xobjects = c.inlineImage ? "" : "/XObject << /Im0 " + pdf.addImage(recipe) + " >>";
    // The stroked line after the image is the second page element, which shows that reading
    // continued past the refused space.
    pdf.addPage(content + " 0 0 m 1 1 l S",
                "<< " + xobjects + " /ColorSpace << " + resources + " >> >>");
    auto file = dir.file("hostile.pdf");
    pdf.save(file);

    // Read after the file has been built and saved, so that the builder's own memory is not
    // counted against the reader.
    const std::size_t before = peakMemory();
    auto doc = viewer::pdf::PdfDocument::open(file.string());
    auto page = doc->loadContent(0);
    auto images = viewertest::imagesOf(*page);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(page->elements.size(), 2u) << "the walk goes on after the image";
    const auto& image = *images[0];
    EXPECT_EQ(image.colorSpace, nullptr);
    EXPECT_EQ(image.width, 2);
    // Caught by hand rather than with EXPECT_THROW because the message is checked too; an
    // exception of another type still fails the test.
    try {
        image.openSamples();
        ADD_FAILURE() << "the samples opened";
    } catch (const viewer::pdf::PdfError& e) {
        EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_LT(peakMemory(), before + kMemorySlack);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, HostileComponentCount,
    ::testing::Values(
        HostileCase{"IccN2147483647",
                    [](PdfBuilder& pdf) { return std::make_pair(iccSpace(pdf, 2147483647), ""); },
                    false, "ICCBased colour space claims 2147483647 components"},
        HostileCase{"IccN33", [](PdfBuilder& pdf) { return std::make_pair(iccSpace(pdf, 33), ""); },
                    false, "claims 33 components (PDF allows at most 32)"},
        HostileCase{"IndexedOverIccN2147483647",
                    [](PdfBuilder& pdf) {
                        // 256 entries of 2147483647 bytes are beyond what a 32-bit size can hold,
                        // so a size computed from this count could wrap round to a small one.
                        return std::make_pair(
                            "[/Indexed " + iccSpace(pdf, 2147483647) + " 255 <00>]", "");
                    },
                    false, "claims 2147483647 components"},
        HostileCase{"IndexedOverIccN8000000",
                    [](PdfBuilder& pdf) {
                        // 256 × 8000000 = 2048000000 still fits a signed 32-bit integer, so no
                        // overflow check would catch it; only the limit on the count keeps nearly
                        // 2 GB from being allocated.
                        return std::make_pair("[/Indexed " + iccSpace(pdf, 8000000) + " 255 <00>]",
                                              "");
                    },
                    false, "claims 8000000 components"},
        HostileCase{"DeviceN33",
                    [](PdfBuilder& pdf) {
                        // No number is claimed here: the count is the length of the names array,
                        // one above the limit.
                        return std::make_pair(
                            "[/DeviceN " + names(33) + " /DeviceCMYK " + pdf.add(kTint) + "]", "");
                    },
                    false, "DeviceN colour space claims 33 components"},
        HostileCase{"NamedIndexedOverNamedIcc",
                    [](PdfBuilder& pdf) {
                        // Two lookups lie between the image and the bad count. Four entries of
                        // 8000000 bytes are 32000000, less than kMemorySlack, so here the null
                        // space and the reason show the refusal rather than the memory check.
                        return std::make_pair(
                            std::string("/CS0"),
                            "/CS0 [/Indexed /CS1 3 <00>] /CS1 " + iccSpace(pdf, 8000000));
                    },
                    false, "claims 8000000 components"},
        HostileCase{"InlineOverNamedIndexed",
                    [](PdfBuilder& pdf) {
                        return std::make_pair(
                            std::string("/CS0"),
                            "/CS0 [/Indexed " + iccSpace(pdf, 2147483647) + " 255 <00>]");
                    },
                    true, "claims 2147483647 components"}),
    [](const auto& info) { return std::string(info.param.name); });

// The other side of the limit that the 33-component cases cross: 32 must be accepted, and the
// samples must read back unchanged.
TEST(ColorSpaceDescription, ThirtyTwoComponentsAreAllowed) {
    TempDir dir;
    ImageSpec recipe;
    recipe.colorSpace = "/CS0";
    recipe.components = 32;
    recipe.samples.assign(32, 5);
    auto opened = viewertest::openSingleImage(
        dir, recipe, "/CS0 [/DeviceN " + names(32) + " /DeviceCMYK " + kTint + "]");
    ASSERT_NE(opened.image, nullptr);
    ASSERT_NE(opened.image->colorSpace, nullptr);
    EXPECT_EQ(opened.image->colorSpace->components, 32);
    EXPECT_EQ(viewertest::readAll(*opened.image), recipe.samples);
}

// A stream of n zero bytes after prefix, deflated a piece at a time: a table that expands
// without bound from a few hundred kilobytes.
std::string deflatedBomb(const std::string& prefix, std::size_t zeros) {
    // Zeroed because deflateInit reads the allocator fields, where null selects zlib's own
    // allocator.
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::string out;
    // One 1 MiB block of zeros is fed again and again and the output goes through a 64 KiB buffer.
    // Building the whole input in memory would raise the process's peak and hide the very growth
    // the test looks for.
    std::vector<unsigned char> chunk(1 << 20, 0), buffer(1 << 16);
    auto pump = [&](const unsigned char* data, std::size_t n, int flush) {
        z.next_in = const_cast<unsigned char*>(data);
        z.avail_in = static_cast<uInt>(n);
        // A full output buffer may mean that more is waiting, so deflate is called again until it
        // leaves room; by then it has taken all of the input.
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    pump(reinterpret_cast<const unsigned char*>(prefix.data()), prefix.size(), Z_NO_FLUSH);
    for (std::size_t left = zeros; left > 0;) {
        std::size_t n = std::min(left, chunk.size());
        pump(chunk.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    // Writes out what deflate still holds and the stream's trailer. It has to precede deflateEnd,
    // which discards pending output.
    pump(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    return out;
}

TEST(ColorSpaceDescription, ATableStreamIsDecodedOnlyAsFarAsTheTableReaches) {
    TempDir dir;
    PdfBuilder pdf;
    // The six bytes of the prefix are exactly the two RGB entries that hival 1 calls for; the 256
    // MiB of zeros behind them are surplus.
    std::string table = pdf.addStream("<< /Filter /FlateDecode >>",
                                      deflatedBomb("\x11\x22\x33\x44\x55\x66", 256u << 20));
    ImageSpec recipe;
    recipe.colorSpace = "[/Indexed /DeviceRGB 1 " + table + "]";
    recipe.samples = {1};
    pdf.addPage("/Im0 Do", testsupport::resources({{"Im0", pdf.addImage(recipe)}}));
    auto file = dir.file("bomb.pdf");
    pdf.save(file);

    const std::size_t before = peakMemory();
    auto doc = viewer::pdf::PdfDocument::open(file.string());
    auto page = doc->loadContent(0);
    auto images = viewertest::imagesOf(*page);
    ASSERT_EQ(images.size(), 1u);
    ASSERT_NE(images[0]->colorSpace, nullptr);
    EXPECT_EQ(images[0]->colorSpace->table,
              (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    // Decoding the whole stream into memory before cutting it to size would give the same table,
    // so only the peak can tell the two apart.
    EXPECT_LT(peakMemory(), before + kMemorySlack);
}

}  // namespace
