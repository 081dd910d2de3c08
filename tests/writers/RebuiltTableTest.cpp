// An image element answers alike for its life, however MuPDF reads the file meanwhile. Here
// reading an image's ICC profile makes MuPDF rebuild the document's cross-reference table (the
// profile's /Length names an object the table misplaces), and the rebuilt table loses the object
// that follows the profile (the profile's data have no end, so the rebuilding scan runs on to
// the next object's): the image's own soft mask, or the samples of another image of the page.
// Each image is written before and after the rebuild, through the real host; the files, read
// by libtiff's tiffinfo, must be the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "plugin/images/PageImage.h"
#include "plugin/writers/TiffWriter.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"
#include "tests/support/Subprocess.h"
#include "viewer/pdf/MuContext.h"

namespace {

using testsupport::ImageSpec;

enum class Lost { SoftMask, OtherImage };

struct RebuiltCase {
    const char* name;
    Lost lost;
};

void PrintTo(const RebuiltCase& c, std::ostream* os) {
    *os << c.name;
}

// Five digits: "/Length 10000" is as long as "/Length 3 0 R", and the table's offsets stay right.
constexpr std::size_t kProfileBytes = 10000;

struct Fixture {
    std::string bytes;
    int lostObject = 0;     // what the rebuilt table no longer has as a stream
    int profileObject = 0;  // the profile whose reading rebuilds the table
};

int objectNumber(const std::string& ref) {
    return std::stoi(ref);
}

void replaceOnce(std::string& bytes, const std::string& from, const std::string& to,
                 std::size_t after = 0) {
    const std::size_t at = bytes.find(from, after);
    ASSERT_NE(at, std::string::npos) << from;
    ASSERT_EQ(from.size(), to.size()) << "the table's offsets must stay right";
    bytes.replace(at, from.size(), to);
}

// Page 1 draws A, 4 x 2 RGB in an ICCBased space with a soft mask, and B, 4 x 2 gray.
void makeFixture(Lost lost, Fixture& out) {
    testsupport::PdfBuilder pdf;
    const std::string length = pdf.add(std::to_string(kProfileBytes));
    const std::string profile =
        pdf.addStream("<< /N 3 /Alternate /DeviceRGB >>", std::string(kProfileBytes, 'x'));
    ImageSpec gray;
    gray.width = 4;
    gray.height = 2;
    gray.samples = {0, 40, 80, 120, 160, 200, 240, 255};
    ImageSpec maskSpec = gray;
    maskSpec.samples = {255, 0, 128, 64, 32, 255, 200, 16};
    ImageSpec rgb = gray;
    rgb.components = 3;
    rgb.colorSpace = "[/ICCBased " + profile + "]";
    rgb.samples.clear();
    for (int i = 0; i < 4 * 2 * 3; ++i) {
        rgb.samples.push_back(static_cast<std::uint8_t>(i * 10));
    }
    // The object right after the profile is the one the rebuilt table loses.
    std::string mask, b;
    if (lost == Lost::SoftMask) {
        mask = pdf.addImage(maskSpec);
        b = pdf.addImage(gray);
    } else {
        b = pdf.addImage(gray);
        mask = pdf.addImage(maskSpec);
    }
    rgb.extraEntries = "/SMask " + mask;
    const std::string a = pdf.addImage(rgb);
    pdf.addPage("q 4 0 0 2 0 0 cm /A Do Q q 4 0 0 2 10 0 cm /B Do Q",
                testsupport::resources({{"A", a}, {"B", b}}));
    testsupport::TempDir dir;
    pdf.save(dir.file("sound.pdf"));
    out.bytes = testsupport::readFileBytes(dir.file("sound.pdf"));
    out.lostObject = objectNumber(lost == Lost::SoftMask ? mask : b);
    out.profileObject = objectNumber(profile);

    std::string& bytes = out.bytes;
    ASSERT_LT(objectNumber(length), 10);
    replaceOnce(bytes, "/Length " + std::to_string(kProfileBytes), "/Length " + length);
    const std::size_t data = bytes.find(std::string(100, 'x'));
    ASSERT_NE(data, std::string::npos);
    replaceOnce(bytes, "endstream", "endstreaX", data);
    // The length's entry in the table points into the profile's data.
    const std::size_t table = bytes.rfind("\nxref\n");
    ASSERT_NE(table, std::string::npos);
    const std::size_t entries = bytes.find('\n', table + 6) + 1;
    const std::size_t entry = entries + 20 * static_cast<std::size_t>(objectNumber(length));
    char offset[11];
    std::snprintf(offset, sizeof offset, "%010zu", data + 100);
    bytes.replace(entry, 10, offset);
}

// What the fixture is made to do, as MuPDF alone does it: the table is rebuilt when the profile
// is read, and the rebuilt one has no stream where the file's own has one.
void expectRebuiltOnProfile(const std::string& path, const Fixture& f) {
    using viewer::pdf::guarded;
    using viewer::pdf::guardedValue;
    pdf_document* doc = nullptr;
    guarded([&](fz_context* ctx) { doc = pdf_open_document(ctx, path.c_str()); });
    auto isStream = [&] {
        return guardedValue<int>(
            [&](fz_context* ctx) { return pdf_obj_num_is_stream(ctx, doc, f.lostObject); });
    };
    EXPECT_FALSE(doc->repair_attempted);
    EXPECT_TRUE(isStream());
    guarded([&](fz_context* ctx) {
        fz_drop_buffer(ctx, pdf_load_stream_number(ctx, doc, f.profileObject));
    });
    EXPECT_TRUE(doc->repair_attempted);
    EXPECT_FALSE(isStream());
    guarded([&](fz_context* ctx) { pdf_drop_document(ctx, doc); });
}

std::string tiffinfo(const std::string& file) {
    return testsupport::runProcess({"/usr/bin/tiffinfo", file}).out;
}

class RebuiltTable : public ::testing::TestWithParam<RebuiltCase> {};

TEST_P(RebuiltTable, EachImageIsWrittenAsBeforeTheRebuild) {
    const RebuiltCase& c = GetParam();
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(makeFixture(c.lost, f));
    testsupport::TempDir dir;
    const std::string path = dir.file("in.pdf").string();
    testsupport::writeFileBytes(path, f.bytes);
    ASSERT_NO_FATAL_FAILURE(expectRebuiltOnProfile(path, f));

    testsupport::RealHost host(path);
    const std::vector<PDEElement> elements = host.pageImages(0);
    ASSERT_EQ(elements.size(), 2u);
    PageImage a, b;
    ASSERT_TRUE(a.readAttributes(elements[0]));
    ASSERT_TRUE(b.readAttributes(elements[1]));
    PageImage& watched = c.lost == Lost::SoftMask ? a : b;

    const std::string before = dir.file("before.tif").string();
    const std::string rebuilding = dir.file("rebuilding.tif").string();
    const std::string after = dir.file("after.tif").string();
    ASSERT_EQ(saveAsTiff(watched, before, kSaveAlpha), kSaveWritten);
    // The profile is read after the mask is opened: the rebuild comes in the middle of the save.
    ASSERT_EQ(saveAsTiff(a, rebuilding, kSaveAlpha | kSaveIccProfile), kSaveWritten);
    ASSERT_EQ(saveAsTiff(watched, after, kSaveAlpha), kSaveWritten);

    EXPECT_TRUE(testsupport::readFileBytes(after) == testsupport::readFileBytes(before))
        << "the image is written otherwise after the rebuild";
    for (const std::string& file : {before, rebuilding, after}) {
        const std::string info = tiffinfo(file);
        EXPECT_NE(info.find("Image Width: 4 Image Length: 2"), std::string::npos) << info;
    }
    const std::string alpha = "Extra Samples: 1<unassoc-alpha>";
    EXPECT_NE(tiffinfo(rebuilding).find(alpha), std::string::npos) << tiffinfo(rebuilding);
    if (c.lost == Lost::SoftMask) {
        EXPECT_NE(tiffinfo(after).find(alpha), std::string::npos) << tiffinfo(after);
    }
}

INSTANTIATE_TEST_SUITE_P(LostObjects, RebuiltTable,
                         ::testing::Values(RebuiltCase{"SoftMask", Lost::SoftMask},
                                           RebuiltCase{"OtherImage", Lost::OtherImage}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
