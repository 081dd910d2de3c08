// An image element answers alike for its life, however MuPDF reads the file meanwhile. Here
// reading an image's ICC profile makes MuPDF rebuild the document's cross-reference table (the
// profile's /Length names an object the table misplaces), and the rebuilt table loses the object
// that follows the profile (the profile's data have no end, so the rebuilding scan runs on to
// the next object's): the image's own soft mask, or the samples of another image of the page.
// Each image is written before and after the rebuild, through the real host; the files, read
// by libtiff's tiffinfo, must be the same. And an object the rebuilt table gives other samples
// is read as the table its element was made from says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "plugin/images/PageImage.h"
#include "plugin/writers/TiffWriter.h"
#include "sdk/HostCalls.h"
#include "sdk/HostException.h"
#include "tests/support/IccFixtures.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"
#include "tests/support/Subprocess.h"
#include "viewer/pdf/DecodeAhead.h"
#include "viewer/pdf/DecodeLimits.h"
#include "viewer/pdf/MemoryBudget.h"
#include "viewer/pdf/MuContext.h"
#include "viewer/pdf/SecondHandle.h"

namespace {

// The samples of a gray file as Pillow reads them, one list.
std::string grayPixelsOf(const std::string& file) {
    return testsupport::runProcess({ORLENTA_PYTHON, "-c",
                                    "import sys; from PIL import Image; "
                                    "print(list(Image.open(sys.argv[1]).getdata()))",
                                    file})
        .out;
}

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

// The profile whose /Length is lengthRef (its data kProfileBytes of 'x') becomes the one whose
// reading rebuilds the table: lengthRef's entry in the table points into the profile's data.
// endless: the profile's data lose their "endstream", so that the rebuilt table's profile
// runs on over the object after it.
void misplaceProfileLength(std::string& bytes, const std::string& lengthRef, bool endless) {
    ASSERT_LT(objectNumber(lengthRef), 10);
    replaceOnce(bytes, "/Length " + std::to_string(kProfileBytes), "/Length " + lengthRef);
    const std::size_t data = bytes.find(std::string(100, 'x'));
    ASSERT_NE(data, std::string::npos);
    if (endless) {
        replaceOnce(bytes, "endstream", "endstreaX", data);
    }
    const std::size_t table = bytes.rfind("\nxref\n");
    ASSERT_NE(table, std::string::npos);
    const std::size_t entries = bytes.find('\n', table + 6) + 1;
    const std::size_t entry = entries + 20 * static_cast<std::size_t>(objectNumber(lengthRef));
    char offset[11];
    std::snprintf(offset, sizeof offset, "%010zu", data + 100);
    bytes.replace(entry, 10, offset);
}

ImageSpec grayImage(std::vector<std::uint8_t> samples) {
    ImageSpec gray;
    gray.width = 4;
    gray.height = 2;
    gray.samples = std::move(samples);
    return gray;
}

// 4 x 2 RGB in the ICCBased space of profile.
ImageSpec rgbImage(const std::string& profile) {
    ImageSpec rgb = grayImage({});
    rgb.components = 3;
    rgb.colorSpace = "[/ICCBased " + profile + "]";
    for (int i = 0; i < 4 * 2 * 3; ++i) {
        rgb.samples.push_back(static_cast<std::uint8_t>(i * 10));
    }
    return rgb;
}

std::string saved(testsupport::PdfBuilder& pdf) {
    testsupport::TempDir dir;
    pdf.save(dir.file("sound.pdf"));
    return testsupport::readFileBytes(dir.file("sound.pdf"));
}

// Page 1 draws A, RGB in an ICCBased space with a soft mask, and B, gray.
void makeFixture(Lost lost, Fixture& out) {
    testsupport::PdfBuilder pdf;
    const std::string length = pdf.add(std::to_string(kProfileBytes));
    const std::string profile =
        pdf.addStream("<< /N 3 /Alternate /DeviceRGB >>", std::string(kProfileBytes, 'x'));
    const ImageSpec gray = grayImage({0, 40, 80, 120, 160, 200, 240, 255});
    const ImageSpec maskRecipe = grayImage({255, 0, 128, 64, 32, 255, 200, 16});
    // The object right after the profile is the one the rebuilt table loses.
    std::string mask, b;
    if (lost == Lost::SoftMask) {
        mask = pdf.addImage(maskRecipe);
        b = pdf.addImage(gray);
    } else {
        b = pdf.addImage(gray);
        mask = pdf.addImage(maskRecipe);
    }
    ImageSpec rgb = rgbImage(profile);
    rgb.extraEntries = "/SMask " + mask;
    const std::string a = pdf.addImage(rgb);
    pdf.addPage("q 4 0 0 2 0 0 cm /A Do Q q 4 0 0 2 10 0 cm /B Do Q",
                testsupport::resources({{"A", a}, {"B", b}}));
    out.bytes = saved(pdf);
    out.lostObject = objectNumber(lost == Lost::SoftMask ? mask : b);
    out.profileObject = objectNumber(profile);
    misplaceProfileLength(out.bytes, length, true);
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

// Samples of the object the file defines twice: the first as its table names it, the last as
// the rebuilding scan keeps it.
const std::vector<std::uint8_t> kFirstSamples = {0, 40, 80, 120, 160, 200, 240, 255};
const std::vector<std::uint8_t> kLastSamples = {255, 215, 175, 135, 95, 55, 15, 0};

// Page 1 draws A, whose profile's reading rebuilds the table, and T, the object defined twice.
// freeEntries: free entries added to the file's table, which make loading it cost that many
// entries of memory while the rebuilt table holds only the objects there are.
// profileObject, when given, is set to the object number of A's profile.
void definedTwice(std::string& bytes, int freeEntries = 0, int* profileObject = nullptr) {
    testsupport::PdfBuilder pdf;
    const std::string length = pdf.add(std::to_string(kProfileBytes));
    const std::string profile =
        pdf.addStream("<< /N 3 /Alternate /DeviceRGB >>", std::string(kProfileBytes, 'x'));
    const std::string twice = pdf.addImage(grayImage(kFirstSamples));
    const std::string a = pdf.addImage(rgbImage(profile));
    pdf.addPage("q 4 0 0 2 0 0 cm /A Do Q q 4 0 0 2 10 0 cm /T Do Q",
                testsupport::resources({{"A", a}, {"T", twice}}));
    bytes = saved(pdf);
    if (profileObject != nullptr) {
        *profileObject = objectNumber(profile);
    }
    ASSERT_NO_FATAL_FAILURE(misplaceProfileLength(bytes, length, false));
    if (freeEntries > 0) {
        const std::size_t table = bytes.rfind("\nxref\n0 ");
        ASSERT_NE(table, std::string::npos);
        const std::size_t count = table + 8;
        const std::size_t countEnd = bytes.find_first_of("\r\n", count);
        const int entries = std::stoi(bytes.substr(count, countEnd - count));
        const std::string total = std::to_string(entries + freeEntries);
        const std::size_t trailer = bytes.find("trailer", countEnd);
        ASSERT_NE(trailer, std::string::npos);
        const std::size_t size = bytes.find("/Size " + std::to_string(entries), trailer);
        ASSERT_NE(size, std::string::npos);
        bytes.replace(size + 6, std::to_string(entries).size(), total);
        std::string free;
        for (int i = 0; i < freeEntries; ++i) {
            free += "0000000000 00000 f \n";
        }
        bytes.insert(trailer, free);
        bytes.replace(count, countEnd - count, total);
    }
    bytes += "\n" + std::to_string(objectNumber(twice)) +
             " 0 obj\n<< /Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace "
             "/DeviceGray /BitsPerComponent 8 /Length 8 >>\nstream\n" +
             std::string(kLastSamples.begin(), kLastSamples.end()) + "\nendstream\nendobj\n";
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

// An object the file defines twice: its table names the first definition, and the rebuilding
// scan keeps the last, appended after the end of the file. The image made before the rebuild
// reads the first one's samples, the image made after (the page walked again) the last one's,
// each every time it is read, whether the reader or a decode-ahead worker reads it first.
class RebuiltTableRead : public ::testing::TestWithParam<int> {};

TEST_P(RebuiltTableRead, AnImageReadsAsTheTableItWasMadeFrom) {
    const int workers = GetParam();
    std::string bytes;
    ASSERT_NO_FATAL_FAILURE(definedTwice(bytes));
    testsupport::TempDir dir;
    const std::string path = dir.file("in.pdf").string();
    testsupport::writeFileBytes(path, bytes);

    viewer::HostConfig config = testsupport::RealHost::quietConfig();
    config.decodeWorkers = workers;
    config.decodeAheadSmallest = 1;
    testsupport::RealHost host(path, config);
    // The workers decode what they can before the reader asks.
    auto acquire = [&] {
        testsupport::RealHost::Page page = host.acquirePage(0);
        if (workers > 0) {
            host.app().activeDoc()->pdDoc.decodeAhead->settle();
        }
        return page;
    };
    int saves = 0;
    // The gray samples of the page's second image as written now, read back by Pillow.
    auto written = [&](testsupport::RealHost::Page& page) {
        PageImage image;
        EXPECT_TRUE(image.readAttributes(PDEContentGetElem(page.content, 1)));
        const std::string file = dir.file("t" + std::to_string(++saves) + ".tif").string();
        EXPECT_EQ(saveAsTiff(image, file, 0), kSaveWritten);
        return grayPixelsOf(file);
    };
    const std::string firstRead = "[0, 40, 80, 120, 160, 200, 240, 255]\n";
    const std::string lastRead = "[255, 215, 175, 135, 95, 55, 15, 0]\n";

    testsupport::RealHost::Page page = acquire();
    EXPECT_EQ(written(page), firstRead);
    PageImage withProfile;
    ASSERT_TRUE(withProfile.readAttributes(PDEContentGetElem(page.content, 0)));
    ASSERT_EQ(saveAsTiff(withProfile, dir.file("a.tif").string(), kSaveIccProfile), kSaveWritten);
    EXPECT_EQ(written(page), firstRead);
    host.releasePage(page);

    page = acquire();
    EXPECT_EQ(written(page), lastRead);
    EXPECT_EQ(written(page), lastRead);
}

// An image's profile is read when a writer first asks for it, which may be after the table is
// rebuilt: the rebuilt table loses B's profile (the object after A's endless one), and B, made
// before the rebuild, must still carry it, as a host that never rebuilds writes it.
TEST(RebuiltTableProfile, AProfileFirstAskedForAfterTheRebuildIsTheOneItsImageWasMadeWith) {
    testsupport::PdfBuilder pdf;
    const std::string length = pdf.add(std::to_string(kProfileBytes));
    const std::string profile =
        pdf.addStream("<< /N 3 /Alternate /DeviceRGB >>", std::string(kProfileBytes, 'x'));
    const std::string grayProfile = pdf.addStream(
        "<< /N 1 >>", testsupport::iccProfileBytes(testsupport::IccFixture::LinearGray));
    ImageSpec gray = grayImage({0, 40, 80, 120, 160, 200, 240, 255});
    gray.colorSpace = "[/ICCBased " + grayProfile + "]";
    const std::string b = pdf.addImage(gray);
    const std::string a = pdf.addImage(rgbImage(profile));
    pdf.addPage("q 4 0 0 2 0 0 cm /A Do Q q 4 0 0 2 10 0 cm /B Do Q",
                testsupport::resources({{"A", a}, {"B", b}}));
    Fixture f;
    f.bytes = saved(pdf);
    f.lostObject = objectNumber(grayProfile);
    f.profileObject = objectNumber(profile);
    ASSERT_NO_FATAL_FAILURE(misplaceProfileLength(f.bytes, length, true));
    testsupport::TempDir dir;
    const std::string path = dir.file("in.pdf").string();
    testsupport::writeFileBytes(path, f.bytes);
    ASSERT_NO_FATAL_FAILURE(expectRebuiltOnProfile(path, f));

    const std::string unrebuilt = dir.file("unrebuilt.tif").string();
    {
        testsupport::RealHost host(path);
        PageImage image;
        ASSERT_TRUE(image.readAttributes(host.pageImages(0).at(1)));
        ASSERT_EQ(saveAsTiff(image, unrebuilt, kSaveIccProfile), kSaveWritten);
    }
    EXPECT_NE(tiffinfo(unrebuilt).find("ICC Profile: <present>"), std::string::npos)
        << tiffinfo(unrebuilt);

    testsupport::RealHost host(path);
    const std::vector<PDEElement> elements = host.pageImages(0);
    ASSERT_EQ(elements.size(), 2u);
    PageImage withProfile, image;
    ASSERT_TRUE(withProfile.readAttributes(elements[0]));
    ASSERT_TRUE(image.readAttributes(elements[1]));
    ASSERT_EQ(saveAsTiff(withProfile, dir.file("a.tif").string(), kSaveIccProfile), kSaveWritten);
    const std::string after = dir.file("after.tif").string();
    ASSERT_EQ(saveAsTiff(image, after, kSaveIccProfile), kSaveWritten);
    EXPECT_TRUE(testsupport::readFileBytes(after) == testsupport::readFileBytes(unrebuilt))
        << tiffinfo(after);
}

// The memory budget as it is now and room more, while it lives.
class BudgetRoom {
  public:
    explicit BudgetRoom(std::uint64_t room) : before_(viewer::pdf::decodeLimits()) {
        viewer::pdf::DecodeLimits tight = before_;
        tight.memoryBytes = viewer::pdf::memoryInUse() + room;
        viewer::pdf::setDecodeLimits(tight);
    }
    ~BudgetRoom() { viewer::pdf::setDecodeLimits(before_); }
    BudgetRoom(const BudgetRoom&) = delete;
    BudgetRoom& operator=(const BudgetRoom&) = delete;

  private:
    viewer::pdf::DecodeLimits before_;
};

// The file's own table takes more memory than the budget leaves when the handle that reads it
// is opened after the rebuild; MuPDF then rebuilds that handle's table instead of failing.
// The image made before is refused past the budget, never read through a rebuilt table, and
// read as before once the budget has room.
TEST(RebuiltTableBudget, AHandleRebuiltForWantOfMemoryReadsNothingAndIsOpenedAgainLater) {
    std::string bytes;
    ASSERT_NO_FATAL_FAILURE(definedTwice(bytes, 200000));
    testsupport::TempDir dir;
    const std::string path = dir.file("in.pdf").string();
    testsupport::writeFileBytes(path, bytes);
    const std::string firstRead = "[0, 40, 80, 120, 160, 200, 240, 255]\n";

    testsupport::RealHost host(path);
    const std::vector<PDEElement> elements = host.pageImages(0);
    ASSERT_EQ(elements.size(), 2u);
    PageImage withProfile, image;
    ASSERT_TRUE(withProfile.readAttributes(elements[0]));
    ASSERT_TRUE(image.readAttributes(elements[1]));
    // A refusal leaves the writer as the host's exception.
    auto save = [](PageImage& image, const std::string& file, int flags) {
        try {
            return saveAsTiff(image, file, flags) == kSaveWritten ? std::string("written")
                                                                  : std::string("not written");
        } catch (const ASException& e) {
            return std::string("refused: ") + e.what();
        }
    };
    {
        // The profile's reading rebuilds the first handle's table; A's samples and then the
        // image's are read after it.
        BudgetRoom room(1 << 20);
        save(withProfile, dir.file("a.tif").string(), kSaveIccProfile);
        const std::string tight = dir.file("tight.tif").string();
        const std::string outcome = save(image, tight, 0);
        if (outcome == "written") {
            EXPECT_EQ(grayPixelsOf(tight), firstRead);
        } else {
            EXPECT_NE(outcome.find("memory"), std::string::npos) << outcome;
        }
    }
    const std::string roomy = dir.file("roomy.tif").string();
    ASSERT_EQ(saveAsTiff(image, roomy, 0), kSaveWritten);
    EXPECT_EQ(grayPixelsOf(roomy), firstRead);
}

// Each handle of the file's own table is rebuilt by reading A's profile: one is opened again
// for the next image a few times, not for every image (each costs a whole rebuilding scan).
TEST(RebuiltTableHandles, HandlesThatEveryReadRebuildsAreNotOpenedForEveryImage) {
    std::string bytes;
    int profile = 0;
    ASSERT_NO_FATAL_FAILURE(definedTwice(bytes, 0, &profile));
    testsupport::TempDir dir;
    const std::string path = dir.file("in.pdf").string();
    testsupport::writeFileBytes(path, bytes);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int opened = 0;
    {
        viewer::pdf::UnrepairedHandle handle(fd, "");
        for (int image = 0; image < 20; ++image) {
            const viewer::pdf::DocumentRef doc = handle.get();
            if (doc == nullptr) {
                continue;
            }
            // The one it had is given back only once rebuilt: an unrebuilt one is new.
            opened += viewer::pdf::tableRebuilt(doc.get()) ? 0 : 1;
            viewer::pdf::guarded([&](fz_context* ctx) {
                fz_drop_buffer(ctx, pdf_load_stream_number(ctx, doc.get(), profile));
            });
            EXPECT_TRUE(viewer::pdf::tableRebuilt(doc.get()));
        }
    }
    ::close(fd);
    EXPECT_GE(opened, 1);
    EXPECT_LE(opened, 3);
}

INSTANTIATE_TEST_SUITE_P(Workers, RebuiltTableRead, ::testing::Values(0, 2), [](const auto& info) {
    return info.param == 0 ? std::string("DecodedWhenRead") : std::string("DecodedAhead");
});

INSTANTIATE_TEST_SUITE_P(LostObjects, RebuiltTable,
                         ::testing::Values(RebuiltCase{"SoftMask", Lost::SoftMask},
                                           RebuiltCase{"OtherImage", Lost::OtherImage}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
