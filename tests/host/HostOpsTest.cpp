// Host operations as a plug-in calls them, through the typed calling layer, on PDFs built here.
#include <gtest/gtest.h>

#include <cstring>

#include "sdk/HostCalls.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"

namespace {

using testsupport::Encoding;
using testsupport::ImageSpec;
using testsupport::PdfBuilder;
using testsupport::RealHost;
using testsupport::TempDir;

// Red and green in the first row, blue and white in the second: 2 × 2 pixels of 3 bytes make the
// 12 bytes that the stream test counts and compares.
ImageSpec rgb2x2() {
    ImageSpec s;
    s.width = 2;
    s.height = 2;
    s.colorSpace = "/DeviceRGB";
    s.components = 3;
    s.samples = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    s.encoding = Encoding::Flate;
    return s;
}

class HostOps : public testing::Test {
  protected:
    // Page 1: an RGB XObject scaled and moved, a stencil mask with an inverting decode array,
    // an inline gray image. Page 2: rotated, an Indexed image, no other content.
    void SetUp() override {
        PdfBuilder pdf;
        std::string rgb = pdf.addImage(rgb2x2());
        ImageSpec mask;
        mask.width = 8;
        mask.height = 1;
        mask.bitsPerComponent = 1;
        mask.imageMask = true;
        // A stencil mask has no colour space, only one bit per pixel: its 8 pixels fill the single
        // byte of samples.
        mask.colorSpace.clear();
        mask.decode = "[1 0]";
        mask.samples = {0xF0};
        std::string m = pdf.addImage(mask);
        ImageSpec gray;
        gray.width = 3;
        gray.height = 1;
        gray.samples = {1, 2, 3};
        // Each image is drawn between its own q and Q, so one matrix does not multiply into the
        // next and the tests can compare plain numbers.
        pdf.addPage(
            "q 200 0 0 100 50 60 cm /Im0 Do Q q 10 0 0 10 0 0 cm /Im1 Do Q "
            "q 30 0 0 10 0 0 cm " +
                testsupport::inlineImage(gray) + " Q",
            testsupport::resources({{"Im0", rgb}, {"Im1", m}}));
        ImageSpec indexed;
        indexed.width = 2;
        indexed.height = 1;
        // The highest index is 1, so the palette has two colours of three bytes: index 0 is red,
        // index 1 blue.
        indexed.colorSpace = "[/Indexed /DeviceRGB 1 <FF00000000FF>]";
        indexed.samples = {0, 1};
        std::string ix = pdf.addImage(indexed);
        pdf.addPage("q 0 72 -72 0 100 100 cm /Ix Do Q", testsupport::resources({{"Ix", ix}}), 90);
        path = dir.file("ops.pdf");
        pdf.save(path);
        // The host opens the file by path, so it must be saved first.
        host = std::make_unique<RealHost>(path.string());
    }

    TempDir dir;
    std::filesystem::path path;
    // Declared after the directory and so destroyed before it: the document is closed before its
    // file is removed.
    std::unique_ptr<RealHost> host;
};

TEST_F(HostOps, DocumentPagesAndPaths) {
    PDDoc doc = host->doc();
    EXPECT_EQ(PDDocGetNumPages(doc), 2);
    PDPage page = PDDocAcquirePage(doc, 1);
    EXPECT_EQ(PDPageGetNumber(page), 1);
    EXPECT_EQ(PDPageGetRotate(page), 90);
    PDPageRelease(page);
    // Pages count from 0, so with two pages the number 2 is the first one past the end.
    EXPECT_THROW(PDDocAcquirePage(doc, 2), ASException);

    ASFile file = PDDocGetFile(doc);
    ASFileSys fs = ASFileGetFileSys(file);
    ASPathName p = ASFileAcquirePathName(file);
    char* di = ASFileSysDIPathFromPath(fs, p, nullptr);
    EXPECT_EQ(std::string(di), std::filesystem::absolute(path).generic_string());
    // The string and the path name both belong to the caller, and each has its own release call.
    ASfree(di);
    ASFileSysReleasePath(fs, p);
}

TEST_F(HostOps, AcquiredPagesAndContentsAreCountedUntilReleased) {
    PDPage page = PDDocAcquirePage(host->doc(), 0);
    PDEContent a = PDPageAcquirePDEContent(page, nullptr);
    PDEContent b = PDPageAcquirePDEContent(page, nullptr);
    EXPECT_EQ(a, b);
    // Acquiring the content twice gives the same object and raises only the content count; the
    // page's own count stays at 1.
    EXPECT_EQ(page->refs, 1);
    EXPECT_EQ(page->contentRefs, 2);
    PDPageReleasePDEContent(page, nullptr);
    PDPageReleasePDEContent(page, nullptr);
    PDPageRelease(page);
    EXPECT_EQ(page->refs, 0);
    EXPECT_EQ(page->contentRefs, 0);
    // The last release drops the parsed content, while the page record itself can still be read.
    EXPECT_EQ(page->content, nullptr);
}

TEST_F(HostOps, ImageAttributesMatricesAndSamples) {
    auto images = host->pageImages(0);
    // Two XObjects and the inline image, in the order in which the page draws them.
    ASSERT_EQ(images.size(), 3u);

    PDEImageAttrs attrs{};
    PDEImageGetAttrs(images[0], &attrs, sizeof attrs);
    // Only these three flags are compared, so others may be set without failing the test.
    EXPECT_EQ(attrs.flags & (kPDEImageExternal | kPDEImageIsMask | kPDEImageHasDecode),
              kPDEImageExternal);
    EXPECT_EQ(attrs.width, 2);
    EXPECT_EQ(attrs.height, 2);
    EXPECT_EQ(attrs.bitsPerComponent, 8);
    ASFixedMatrix m{};
    PDEElementGetMatrix(images[0], &m);
    // The matrix is in fixed point, so the 200 of the cm operator becomes 200 × kASFixedOne; h and
    // v hold its last two numbers, 50 and 60.
    EXPECT_EQ(m.a, 200 * kASFixedOne);
    EXPECT_EQ(m.b, 0);
    EXPECT_EQ(m.d, 100 * kASFixedOne);
    EXPECT_EQ(m.h, 50 * kASFixedOne);
    EXPECT_EQ(m.v, 60 * kASFixedOne);

    EXPECT_EQ(PDEImageGetDataLen(images[0]), 12u);
    ASStm stm = PDEImageGetDataStm(images[0], 0);
    char buffer[16] = {};
    EXPECT_EQ(ASStmRead(buffer, 1, 6, stm), 6u);
    // Asks for 10 bytes when 6 of the 12 are left. The buffer has room for the full request, 6 +
    // 10 = 16, so a stream that delivered too much would fail the count, not overrun.
    EXPECT_EQ(ASStmRead(buffer + 6, 1, 10, stm), 6u);  // only the data length is delivered
    ASStmClose(stm);
    auto expected = rgb2x2().samples;
    EXPECT_EQ(std::memcmp(buffer, expected.data(), 12), 0);

    PDEImageGetAttrs(images[1], &attrs, sizeof attrs);
    EXPECT_EQ(attrs.flags & (kPDEImageExternal | kPDEImageIsMask | kPDEImageHasDecode),
              kPDEImageExternal | kPDEImageIsMask | kPDEImageHasDecode);
    EXPECT_EQ(attrs.decode[0], kASFixedOne);
    EXPECT_EQ(attrs.decode[1], 0);
    // For a mask, null is the regular answer and not an error.
    EXPECT_EQ(PDEImageGetColorSpace(images[1]), nullptr);

    PDEImageGetAttrs(images[2], &attrs, sizeof attrs);
    EXPECT_EQ(attrs.flags & kPDEImageExternal, 0u);
    EXPECT_EQ(attrs.width, 3);
}

TEST_F(HostOps, ColorSpacesAnswerByFamily) {
    auto images = host->pageImages(1);
    ASSERT_EQ(images.size(), 1u);
    PDEColorSpace cs = PDEImageGetColorSpace(images[0]);
    EXPECT_STREQ(ASAtomGetString(PDEColorSpaceGetName(cs)), "Indexed");
    EXPECT_EQ(PDEColorSpaceGetNumComps(cs), 1);
    EXPECT_STREQ(ASAtomGetString(PDEColorSpaceGetBase(cs)), "DeviceRGB");
    EXPECT_EQ(PDEColorSpaceGetBaseNumComps(cs), 3);
    EXPECT_EQ(PDEColorSpaceGetHiVal(cs), 1);
    ASUns8 table[8];
    // Filled with a marker first, so that a write past the (1 + 1) × 3 = 6 palette bytes would
    // change the last two.
    std::memset(table, 0xAA, sizeof table);
    PDEColorSpaceGetCTable(cs, table);
    const ASUns8 expected[] = {0xFF, 0, 0, 0, 0, 0xFF, 0xAA, 0xAA};  // exactly (hival + 1) × 3
    EXPECT_EQ(std::memcmp(table, expected, sizeof expected), 0);

    ASFixedMatrix m{};
    PDEElementGetMatrix(images[0], &m);
    // The matrix comes from the content alone: the page's rotation by 90 is not worked into it.
    EXPECT_EQ(m.b, 72 * kASFixedOne);
    EXPECT_EQ(m.c, -72 * kASFixedOne);
}

TEST_F(HostOps, MissingTableEntryRaisesTheHostsException) {
    // The tables are shared by all host calls, so the entry is put back below. ADD_FAILURE does
    // not end the test, so the restoring line is still reached when no exception comes.
    HFT saved = hostTables()[HostTable::PDFEditRead];
    hostTables()[HostTable::PDFEditRead] = nullptr;
    try {
        PDEContentGetNumElems(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ASException& e) {
        EXPECT_EQ(e.code(), kASErrNoSuchEntry);
    }
    hostTables()[HostTable::PDFEditRead] = saved;
    EXPECT_THROW(PDEContentGetNumElems(nullptr), ASException);  // a null handle is refused too
}

TEST_F(HostOps, AlertsProgressModalStateAndCursorsAreRecorded) {
    auto& app = host->app();
    // Answers with the number of the first button, with nobody there to press it.
    EXPECT_EQ(AVAlert(1, "message", "OK", nullptr, nullptr, kASTrue), 1);
    ASSERT_EQ(app.alerts().size(), 1u);
    EXPECT_EQ(app.alerts()[0].message, "message");

    void* data = nullptr;
    ASProgressMonitor monitor = AVAppGetDocProgressMonitor(&data);
    monitor->beginOperation(data);
    monitor->setDuration(10, data);
    monitor->setCurrValue(3, data);
    EXPECT_EQ(monitor->getCurrValue(data), 3);
    EXPECT_TRUE(app.progress().active);
    monitor->endOperation(data);
    EXPECT_FALSE(app.progress().active);
    EXPECT_EQ(app.progress().beginCount, 1);
    // The duration can still be read after the operation has ended; only the active flag is
    // cleared.
    EXPECT_EQ(app.progress().duration, 10);

    AVWindow w = AVWindowNewFromPlatformThing(0, 0, nullptr, nullptr, nullptr);
    AVAppBeginModal(w);
    EXPECT_EQ(app.modalDepth(), 1);
    // The modal state is counted apart from the window, so it still has to be ended after the
    // window is gone.
    AVWindowDestroy(w);
    AVAppEndModal();
    EXPECT_EQ(app.modalDepth(), 0);

    AVCursor saved = AVSysGetCursor();
    AVSysSetCursor(AVSysGetStandardCursor(kAVBusyCursor));
    EXPECT_EQ(AVSysGetCursor(), AVSysGetStandardCursor(kAVBusyCursor));
    AVSysSetCursor(saved);
    EXPECT_EQ(AVSysGetCursor(), saved);
}

TEST_F(HostOps, MenusAreFoundByName) {
    AVMenubar bar = AVAppGetMenubar();
    // A missing menu gives null, not an exception. This host has no Extensions menu until one is
    // added below.
    EXPECT_EQ(AVMenubarAcquireMenuByName(bar, "Extensions"), nullptr);
    AVMenuItem about = AVMenubarAcquireMenuItemByName(bar, "AboutExtensions");
    ASSERT_NE(about, nullptr);
    AVMenu submenu = AVMenuItemAcquireSubmenu(about);
    ASSERT_NE(submenu, nullptr);

    AVMenu ext = AVMenuNew("Extensions", "Extensions", nullptr);
    AVMenuItem item =
        AVMenuItemNew("Thing", "KLOV:Thing", nullptr, kASFalse, 0, 0, nullptr, nullptr);
    AVMenuAddMenuItem(ext, item, kAVAppendPosition);
    AVMenubarAddMenu(bar, ext, kAVAppendPosition);
    EXPECT_EQ(bar->menus.back(), ext);
    EXPECT_EQ(AVMenubarAcquireMenuByName(bar, "Extensions"), ext);
    EXPECT_EQ(AVMenubarAcquireMenuItemByName(bar, "KLOV:Thing"), item);
    // No enabling test was attached to the item, and without one it counts as enabled.
    EXPECT_TRUE(host->app().menuItemEnabled("KLOV:Thing"));
}

TEST_F(HostOps, PageViewMapsPageSpaceToDevice) {
    AVPageView view = AVDocGetPageView(host->avDoc());
    EXPECT_EQ(AVPageViewGetPageNum(view), 0);
    AVPageViewZoomTo(view, kAVZoomNoVary, 2 * kASFixedOne);
    // The page is 612 × 792 points; device y grows downwards from the top of the page.
    ASFixedRect r{10 * kASFixedOne, 792 * kASFixedOne, 110 * kASFixedOne, 742 * kASFixedOne};
    AVRect d{};
    // At zoom 2, x runs from 10 × 2 = 20 to 110 × 2 = 220, and y, measured from the top, from (792
    // - 792) × 2 = 0 to (792 - 742) × 2 = 100.
    AVPageViewRectToDevice(view, &r, &d);
    EXPECT_EQ(d.left, 20);
    EXPECT_EQ(d.top, 0);
    EXPECT_EQ(d.right, 220);
    EXPECT_EQ(d.bottom, 100);

    // Turned a quarter clockwise: the page's left edge is on top, its bottom-left corner at
    // the device origin.
    host->app().setCurrentPage(1);
    AVPageViewZoomTo(view, kAVZoomNoVary, kASFixedOne);
    ASFixedRect nearCorner{0, 10 * kASFixedOne, 1 * kASFixedOne, 0};
    // The axes change places: page y from 0 to 10 becomes device x from 0 to 10, and page x from 0
    // to 1 becomes device y from 0 to 1.
    AVPageViewRectToDevice(view, &nearCorner, &d);
    EXPECT_EQ(d.left, 0);
    EXPECT_EQ(d.right, 10);
    EXPECT_EQ(d.top, 0);
    EXPECT_EQ(d.bottom, 1);
}

}  // namespace
