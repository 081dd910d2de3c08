// The save button on the real host, answered by the scripted user: the proposed name, the type
// list with the type used last first, the TIFF options turned into the writers' flags, the
// extension rules, and the ways a save writes nothing. Written files are read back by Pillow
// and psd-tools.
#include <filesystem>

#include "ToolWindowFixture.h"
#include "platform/win/WinShell.h"
#include "plugin/resources/ResourceIds.h"
#include "plugin/toolwindow/NameStem.h"
#include "tests/support/Subprocess.h"

using testsupport::writeFileBytes;

namespace toolwindowtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveCaption = "Save As";
constexpr const char* kTiffCaption = "TIFF Options";
constexpr const char* kTiffEntry = " Tiff 6.0 (*.tif)";
constexpr const char* kPsdEntry = "Adobe Photoshop (*.psd)";
constexpr const char* kPsdEntryFirst = " Adobe Photoshop (*.psd)";

TEST(NameStemTest, PageAndImageNumbersArePaddedToTheirCounts) {
    // clang-format off
    struct Case { const char* path; int page, pages, image, images; const char* name; };
    const Case cases[] = {
        {"/docs/Report.pdf",  7,   120, 3,  12, "Report_Page007_Image03"},
        {"/docs/Report.pdf",  7,   120, 12, 12, "Report_Page007_Image12"},
        {"/docs/Report.pdf",  120, 120, 3,  12, "Report_Page120_Image03"},
        {"/docs/Report.pdf",  5,   9,   9,  9,  "Report_Page5_Image9"},
        {"/docs/Report.pdf",  5,   9,   9,  10, "Report_Page5_Image09"},
        {"/docs/a.b.pdf",     1,   1,   1,  1,  "a.b_Page1_Image1"},
        {"/docs/NoDot",       1,   1,   1,  1,  "NoDot_Page1_Image1"},
        {"/docs.v2/NoDot",    1,   1,   1,  1,  "NoDot_Page1_Image1"},  // a folder's dot stays out
        {"Bare.pdf",          2,   10,  1,  1,  "Bare_Page02_Image1"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(proposedFileName(nameStem(c.path, c.page, c.pages), c.image, c.images), c.name)
            << c.path;
    }
}

// What a real reader makes of a written file: "TIFF II|MM w h thumbnail" or "PSD w h thumbnail".
std::string readBack(const fs::path& file) {
    const char* program = R"(
import sys
path = sys.argv[1]
with open(path, 'rb') as f:
    magic = f.read(4)
if magic == b'8BPS':
    from psd_tools import PSDImage
    psd = PSDImage.open(path)
    print('PSD', psd.width, psd.height, 1033 in psd.image_resources)
else:
    from PIL import Image
    im = Image.open(path)
    im.load()
    print(im.format, magic[:2].decode(), im.size[0], im.size[1], 34377 in im.tag_v2)
)";
    testsupport::ProcessResult r =
        testsupport::runProcess({ORLENTA_PYTHON, "-c", program, file.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

class SaveSelectedTest : public ToolWindowTest {
  protected:
    // Report.pdf: pages alike, each with a 40 × 20 gray image and a 30 × 30 RGB one.
    void openReport(int pages = 1) {
        PageRecipe page;
        page.images.push_back({samplesImage(40, 20), "40 0 0 20 10 10"});
        page.images.push_back({samplesImage(30, 30, "/DeviceRGB", 3), "30 0 0 30 100 10"});
        const fs::path docs = dir_.file("docs");
        fs::create_directories(docs);
        open(writePdf(docs / "Report.pdf", std::vector<PageRecipe>(pages, page)));
        out_ = dir_.file("out");
        fs::create_directories(out_);
        window_.refresh();
    }

    // The user clicks the save button; its command runs the save to its end.
    void pressSave() {
        ASSERT_TRUE(user::Click(window_.saveButton.m_hWnd));
        desktop::PumpMessages();
    }

    // The save dialog's type list as shown.
    Script& readTypes(std::vector<std::string>* types) {
        return Script::Get().step("read the type list", [types](Script& s, std::string&) {
            HWND combo = user::FindControl(s.current(), kSaveDialogTypeId);
            const auto n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                char text[256] = {};
                SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                types->push_back(text);
            }
            return Script::Result::Done;
        });
    }

    std::vector<fs::path> written() const {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(out_)) {
            files.push_back(e.path().filename());
        }
        return files;
    }

    fs::path out_;
};

TEST_F(SaveSelectedTest, TheDialogProposesTheNameAndListsTheTypeUsedLastFirst) {
    openReport();
    clickRow(1);
    for (int format : {1, 0}) {
        settings().saveFormat = format;
        std::string name;
        std::vector<std::string> types;
        Script::Get().waitForWindow(kSaveCaption).readText(kSaveDialogFileNameId, &name);
        readTypes(&types).click(IDCANCEL);
        pressSave();
        expectScriptDone();
        EXPECT_EQ(name, "Report_Page1_Image2");
        const std::vector<std::string> expected =
            format == 1 ? std::vector<std::string>{kTiffEntry, kPsdEntry}
                        : std::vector<std::string>{kPsdEntryFirst, kTiffEntry};
        EXPECT_EQ(types, expected);
        EXPECT_EQ(settings().saveFormat, format);  // a cancelled dialog changes nothing
    }
    EXPECT_TRUE(written().empty());
}

struct SaveCase {
    const char* what;
    int startFormat;
    int typeIndex;  // the entry picked in the type list, -1 for none
    const char* typed;
    int byteOrderButton;  // clicked in TIFF Options; 0 for none
    bool toggleThumbnail;
    const char* file;
    const char* readBack;
    int formatAfter;
};

TEST_F(SaveSelectedTest, TypesOptionsAndExtensionsMakeTheFileAsChosen) {
    // clang-format off
    const SaveCase cases[] = {
        {"Macintosh, no thumbnail: flags 0", 1, -1, "Scan.TIF", ids::kTiffMacintosh, true,
         "Scan.TIF", "TIFF MM 30 30 False", 1},
        {"IBM PC with thumbnail: flags 3",   1, -1, "Scan",     ids::kTiffIbmPc,     false,
         "Scan.tif", "TIFF II 30 30 True", 1},
        {"PSD picked from a TIFF-first list", 1, 1, "Pic",      0,                   false,
         "Pic.psd",  "PSD 30 30 True", 0},
        {"PSD as typed",                     0, -1, "Pic.PSD",  0,                   false,
         "Pic.PSD",  "PSD 30 30 True", 0},
        {"TIFF picked, other extension kept", 0, 1, "a.psd",    0,                   false,
         "a.psd.tif", "TIFF II 30 30 True", 1},
    };
    // clang-format on
    openReport();
    clickRow(1);
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(out_);
        fs::create_directories(out_);
        settings().saveFormat = c.startFormat;
        settings().saveTiffByteOrder = 0;
        settings().saveTiffThumbnail = 1;
        Script::Get().waitForWindow(kSaveCaption);
        if (c.typeIndex >= 0) {
            Script::Get().chooseIndex(kSaveDialogTypeId, c.typeIndex);
        }
        Script::Get().replaceText(kSaveDialogFileNameId, (out_ / c.typed).string()).click(IDOK);
        if (c.formatAfter == 1) {
            Script::Get().waitForWindow(kTiffCaption);
            if (c.byteOrderButton != 0) {
                Script::Get().click(c.byteOrderButton);
            }
            if (c.toggleThumbnail) {
                Script::Get().click(ids::kTiffThumbnail);
            }
            Script::Get().click(IDOK);
        }
        pressSave();
        expectScriptDone();
        EXPECT_EQ(written(), std::vector<fs::path>{c.file});
        EXPECT_EQ(readBack(out_ / c.file), std::string(c.readBack) + "\n");
        EXPECT_EQ(settings().saveFormat, c.formatAfter);
    }
    EXPECT_TRUE(host_->app().alerts().empty());
}

// The compression a real reader finds: Pillow's name for a TIFF's, psd-tools' for a PSD's.
std::string compressionOf(const fs::path& file) {
    const char* program = R"(
import sys
path = sys.argv[1]
with open(path, 'rb') as f:
    magic = f.read(4)
if magic == b'8BPS':
    from psd_tools import PSDImage
    psd = PSDImage.open(path)
    psd.numpy()
    print(psd._record.image_data.compression.name)
else:
    from PIL import Image
    im = Image.open(path)
    im.load()
    print(im.info['compression'])
)";
    testsupport::ProcessResult r =
        testsupport::runProcess({ORLENTA_PYTHON, "-c", program, file.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// A single save writes the compression the preferences ask of its format, as a batch would.
TEST_F(SaveSelectedTest, TheSaveCompressesAsTheBatchOfItsFormat) {
    // clang-format off
    struct Case { int tiff, psd, typeIndex; const char* file; const char* compression; };
    const Case cases[] = {
        {2, 1, 0, "a.tif", "tiff_lzw"},
        {1, 0, 0, "b.tif", "tiff_adobe_deflate"},
        {0, 1, 0, "c.tif", "raw"},
        {2, 1, 1, "d.psd", "RLE"},
        {2, 0, 1, "e.psd", "RAW"},
    };
    // clang-format on
    openReport();
    clickRow(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        settings().saveFormat = 1;
        settings().tiffCompression = c.tiff;
        settings().psdCompression = c.psd;
        Script::Get()
            .waitForWindow(kSaveCaption)
            .chooseIndex(kSaveDialogTypeId, c.typeIndex)
            .replaceText(kSaveDialogFileNameId, (out_ / c.file).string())
            .click(IDOK);
        if (c.typeIndex == 0) {
            Script::Get().waitForWindow(kTiffCaption).click(IDOK);
        }
        pressSave();
        expectScriptDone();
        EXPECT_EQ(compressionOf(out_ / c.file), std::string(c.compression) + "\n");
    }
    EXPECT_TRUE(host_->app().alerts().empty());
}

TEST_F(SaveSelectedTest, CancellingTheTiffOptionsWritesNothingYetListsTiffFirstNextTime) {
    openReport();
    settings().saveFormat = 0;
    Script::Get()
        .waitForWindow(kSaveCaption)
        .chooseIndex(kSaveDialogTypeId, 1)
        .replaceText(kSaveDialogFileNameId, (out_ / "Later").string())
        .click(IDOK)
        .waitForWindow(kTiffCaption)
        .click(IDCANCEL);
    pressSave();
    expectScriptDone();
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(settings().saveFormat, 1);

    std::vector<std::string> types;
    Script::Get().waitForWindow(kSaveCaption);
    readTypes(&types).click(IDCANCEL);
    pressSave();
    expectScriptDone();
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types[0], kTiffEntry);
}

// The dialog asks before replacing the name as typed; "Scan" becomes Scan.tif only after it,
// so replacing an existing Scan.tif is asked about then.
TEST_F(SaveSelectedTest, ANameThatGainsItsExtensionIsNotReplacedWithoutAsking) {
    openReport();
    clickRow(1);
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        writeFileBytes(out_ / "Scan.tif", "the user's own file");
        std::string question;
        Script::Get()
            .waitForWindow(kSaveCaption)
            .replaceText(kSaveDialogFileNameId, (out_ / "Scan").string())
            .click(IDOK)
            .answerMessageBox(answer, &question);
        if (answer == IDYES) {
            Script::Get().waitForWindow(kTiffCaption).click(IDOK);
        }
        pressSave();
        expectScriptDone();
        EXPECT_EQ(question,
                  (out_ / "Scan.tif").string() + " already exists.\nDo you want to replace it?");
        if (answer == IDNO) {
            EXPECT_EQ(testsupport::readFileBytes(out_ / "Scan.tif"), "the user's own file");
        } else {
            EXPECT_EQ(readBack(out_ / "Scan.tif"), "TIFF II 30 30 True\n");
        }
        EXPECT_EQ(written(), std::vector<fs::path>{"Scan.tif"});
    }
}

// The refresh timer runs while the dialogs are up. When it replaces the list meanwhile, the
// image the user chose is gone: nothing is written, and the user is told.
TEST_F(SaveSelectedTest, APageChangeDuringTheDialogWritesNothing) {
    openReport(2);
    settings().saveFormat = 0;
    Script::Get()
        .waitForWindow(kSaveCaption)
        .step("the page turns",
              [&](Script&, std::string&) {
                  host_->app().setCurrentPage(1);
                  return Script::Result::Done;
              })
        .advanceClock(300)  // the refresh timer refills the list
        .replaceText(kSaveDialogFileNameId, (out_ / "Gone").string())
        .click(IDOK);
    pressSave();
    expectScriptDone();
    EXPECT_EQ(window_.lastPage, &pageRecord(1));
    EXPECT_TRUE(written().empty());
    ASSERT_EQ(host_->app().alerts().size(), 1u);
    EXPECT_NE(host_->app().alerts()[0].message.find("was not saved"), std::string::npos);
}

// A click that comes before the tick noticing another page: no dialog, nothing written, and
// the list is emptied for the next tick to fill.
TEST_F(SaveSelectedTest, ASaveAfterThePageLeftTheViewDoesNothing) {
    PageRecipe page;
    page.images.push_back({samplesImage(40, 20), "40 0 0 20 10 10"});
    open(writePdf(dir_.file("two.pdf"), {page, page}));
    out_ = dir_.file("out");
    fs::create_directories(out_);
    window_.refresh();
    host_->app().setCurrentPage(1);
    pressSave();  // with no script: a dialog would be left unanswered and reported
    expectScriptDone();
    EXPECT_TRUE(window_.pageImages.empty());
    EXPECT_TRUE(written().empty());
    window_.refresh();
    EXPECT_EQ(window_.pageImages.size(), 1u);
}

}  // namespace
}  // namespace toolwindowtest
