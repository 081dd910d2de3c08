// The host's page view: the page drawn into the main window, its device mapping for every
// page rotation, scrolling, zoom, the inverted mark, and the cursors, through the host calls.
#include <gtest/gtest.h>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdint>
#include <memory>

#include "platform/win/Desktop.h"
#include "platform/win/WinResources.h"
#include "platform/win/WinUser.h"
#include "sdk/HostCalls.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"
#include "viewer/host/PageGeometry.h"

namespace {

using testsupport::PdfBuilder;
using testsupport::RealHost;
using testsupport::TempDir;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);  // the workspace around the page

ASFixed fixed(double v) {
    return static_cast<ASFixed>(v * 65536 + (v < 0 ? -0.5 : 0.5));
}

// A 200 x 100 point page whose media box starts at (10, 20), with a red rectangle filling
// the page-space rectangle (30, 30)-(70, 50), once for each rotation.
class PageView : public testing::Test {
  protected:
    void SetUp() override {
        desktop::Reset();
        PdfBuilder pdf;
        for (int rotate : {0, 90, 180, 270}) {
            pdf.addPageObject("<< /MediaBox [10 20 210 120] /Rotate " + std::to_string(rotate) +
                              " /Contents " + pdf.addStream("<< >>", "1 0 0 rg 30 30 40 20 re f") +
                              " >>");
        }
        path_ = dir_.file("rotations.pdf");
        pdf.save(path_);
        host_ = std::make_unique<RealHost>(path_.string());
        view_ = AVDocGetPageView(host_->avDoc());
    }
    void TearDown() override {
        desktop::SetDisplay(nullptr);
        host_.reset();
    }

    AVRect aperture() {
        AVRect ap{};
        AVPageViewGetAperture(view_, &ap);
        return ap;
    }
    // A device point of the view as a screen pixel: device space is the page's, the aperture
    // the part of it the window shows.
    COLORREF pixel(int x, int y) {
        const AVRect ap = aperture();
        POINT p{x - ap.left, y - ap.top};
        ClientToScreen(host_->app().mainWindow(), &p);
        return desktop::ScreenPixel(p.x, p.y);
    }
    AVRect deviceRect(double x0, double y0, double x1, double y1) {
        ASFixedRect r{fixed(x0), fixed(y1), fixed(x1), fixed(y0)};
        AVRect d{};
        AVPageViewRectToDevice(view_, &r, &d);
        return d;
    }

    TempDir dir_;
    std::filesystem::path path_;
    std::unique_ptr<RealHost> host_;
    AVPageView view_ = nullptr;
};

TEST_F(PageView, RectToDeviceTurnsWithThePageAndTheDrawingAgrees) {
    // Worked by hand at zoom 2: the rectangle is 20..60 from the box's left edge and 70..90
    // down from its top edge; a quarter turn clockwise puts the box's left edge on top.
    struct Case {
        int page, rotation;
        AVRect expected;
    };
    // clang-format off
    const Case cases[] = {
        {0,   0, { 40, 140, 120, 180}},
        {1,  90, { 20,  40,  60, 120}},
        {2, 180, {280,  20, 360,  60}},
        {3, 270, {140, 280, 180, 360}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        host_->app().goToPage(c.page);
        AVPageViewZoomTo(view_, kAVZoomNoVary, 2 * kASFixedOne);
        EXPECT_EQ(PDPageGetRotate(AVPageViewGetPage(view_)), c.rotation);
        const AVRect d = deviceRect(30, 30, 70, 50);
        EXPECT_EQ(d.left, c.expected.left);
        EXPECT_EQ(d.top, c.expected.top);
        EXPECT_EQ(d.right, c.expected.right);
        EXPECT_EQ(d.bottom, c.expected.bottom);
        // MuPDF drew the page: red inside the rectangle, white just outside it, grey past the
        // turned page's edge.
        EXPECT_EQ(pixel((d.left + d.right) / 2, (d.top + d.bottom) / 2), kRed);
        EXPECT_EQ(pixel(d.left + 1, d.top + 1), kRed);
        EXPECT_EQ(pixel(d.right - 2, d.bottom - 2), kRed);
        EXPECT_EQ(pixel(d.left - 2, d.top - 2), kWhite);
        EXPECT_EQ(pixel(d.right + 1, d.bottom + 1), kWhite);
        const bool quarter = c.rotation % 180 != 0;
        EXPECT_EQ(pixel(quarter ? 199 : 399, quarter ? 399 : 199), kWhite);
        EXPECT_EQ(pixel(quarter ? 201 : 401, 10), kGrey);
        EXPECT_EQ(pixel(10, quarter ? 401 : 201), kGrey);
    }
}

TEST_F(PageView, GeometryMatchesMuPdfsOwnPageTransform) {
    // MuPDF's page transform at 72 dpi maps page space to its rotated raster: the view's
    // matrix at zoom 1 must be the same map.
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
    ASSERT_NE(ctx, nullptr);
    fz_register_document_handlers(ctx);
    fz_document* doc = fz_open_document(ctx, path_.c_str());
    for (int i = 0; i < 4; ++i) {
        fz_page* page = fz_load_page(ctx, doc, i);
        fz_rect bounds{};
        fz_matrix ctm{};
        pdf_page_transform(ctx, pdf_page_from_fz_page(ctx, page), &bounds, &ctm);
        viewer::pdf::PageBox box{10, 20, 210, 120};
        viewer::pdf::Matrix m = viewer::pageToDevice(box, 90 * i, 1.0);
        for (auto [x, y] : {std::pair{10.0, 20.0}, {210.0, 20.0}, {30.0, 50.0}, {210.0, 120.0}}) {
            fz_point expected = fz_transform_point_xy(x, y, ctm);
            viewer::DevicePoint got = viewer::apply(m, x, y);
            EXPECT_NEAR(got.x, expected.x, 1e-3) << "rotation " << 90 * i;
            EXPECT_NEAR(got.y, expected.y, 1e-3) << "rotation " << 90 * i;
        }
        fz_drop_page(ctx, page);
    }
    fz_drop_document(ctx, doc);
    fz_drop_context(ctx);
}

TEST_F(PageView, ApertureIsTheMainWindowsClientArea) {
    AVRect ap = aperture();
    RECT client{};
    GetClientRect(host_->app().mainWindow(), &client);
    EXPECT_EQ(ap.left, 0);
    EXPECT_EQ(ap.top, 0);
    EXPECT_EQ(ap.right, client.right);
    EXPECT_EQ(ap.bottom, client.bottom);
    EXPECT_GT(ap.right, 1000);
}

TEST_F(PageView, ZoomRefusesWhatCannotBeShown) {
    // clang-format off
    struct Case { AVZoomType type; ASFixed scale; double expected; };
    const Case cases[] = {
        {kAVZoomNoVary, 3 * kASFixedOne,  3.0},        // a fixed scale is taken as it is
        {kAVZoomNoVary, 0,                3.0},        // zero and less: no zoom at all
        {kAVZoomNoVary, -kASFixedOne,     3.0},
        {kAVZoomNoVary, 0x7FFFFFFF,       64.0},       // past the largest: the largest
        {kAVZoomNoVary, 1,                1.0 / 12},   // below the smallest: the smallest
        {5,             2 * kASFixedOne,  1.0 / 12},   // a zoom type not served: unchanged
    };
    // clang-format on
    for (const Case& c : cases) {
        AVPageViewZoomTo(view_, c.type, c.scale);
        EXPECT_DOUBLE_EQ(view_->zoom, c.expected) << c.scale;
    }
}

TEST_F(PageView, ScrollToRectShowsTheRectangleWithinThePage) {
    AVPageViewZoomTo(view_, kAVZoomNoVary, 16 * kASFixedOne);  // 3200 x 1600 device units
    const AVRect start = aperture();
    const int width = start.right - start.left, height = start.bottom - start.top;
    EXPECT_EQ(start.left, 0);
    EXPECT_EQ(start.top, 0);
    auto within = [&](const AVRect& d, const AVRect& ap) {
        return d.left >= ap.left && d.right <= ap.right && d.top >= ap.top && d.bottom <= ap.bottom;
    };

    // Already visible: nothing moves.
    AVRect near = deviceRect(12, 110, 20, 118);
    AVPageViewScrollToRect(view_, &near, 0, 0, 0);
    EXPECT_EQ(aperture().left, 0);
    EXPECT_EQ(aperture().top, 0);

    // Out of view across (1600..1760), in view down (720..880): centred across, left alone
    // down. Device rectangles stay where they are on the page; the aperture moves.
    const AVRect middle = deviceRect(110, 60, 120, 80);
    AVPageViewScrollToRect(view_, &middle, 0, 0, 0);
    AVRect ap = aperture();
    EXPECT_TRUE(within(middle, ap));
    EXPECT_NEAR((middle.left + middle.right) / 2.0, (ap.left + ap.right) / 2.0, 1.0);
    EXPECT_EQ(ap.top, 0);
    EXPECT_EQ(ap.right - ap.left, width);
    EXPECT_EQ(deviceRect(110, 60, 120, 80).left, middle.left);

    // Out of view both ways: brought in, centred as far as the page's end allows (1120..1440
    // down in a 1600-unit page), and drawn there.
    const AVRect red = deviceRect(30, 30, 70, 50);
    AVPageViewScrollToRect(view_, &red, 0, 0, 0);
    ap = aperture();
    EXPECT_TRUE(within(red, ap));
    EXPECT_EQ(ap.bottom, 1600);
    EXPECT_EQ(ap.bottom - ap.top, height);
    EXPECT_EQ(pixel((red.left + red.right) / 2, (red.top + red.bottom) / 2), kRed);

    // Past the page's corner: the page's bottom-right corner stops at the aperture's.
    AVRect beyond{5000, 5000, 5100, 5100};
    AVPageViewScrollToRect(view_, &beyond, 0, 0, 0);
    ap = aperture();
    EXPECT_EQ(ap.right, 3200);
    EXPECT_EQ(ap.bottom, 1600);
    EXPECT_NE(pixel(ap.right - 1, ap.bottom - 1), kGrey);

    // A rectangle wider than the aperture: its favoured edge is shown.
    AVRect wide{100, 100, 100 + 2 * width, 120};
    AVPageViewScrollToRect(view_, &wide, 1, 1, 0);
    EXPECT_EQ(aperture().left, 100);
    AVPageViewScrollToRect(view_, &wide, 0, 1, 0);
    EXPECT_EQ(aperture().right, std::min(3200, 100 + 2 * width));
}

TEST_F(PageView, PageIsDrawnOnlyWhenPageZoomOrScrollChange) {
    desktop::UpdateAll();
    const int first = view_->renderCount;
    EXPECT_GE(first, 1);
    InvalidateRect(host_->app().mainWindow(), nullptr, FALSE);
    desktop::UpdateAll();
    EXPECT_EQ(view_->renderCount, first);  // a repaint blits the kept drawing

    PDPage before = AVPageViewGetPage(view_);
    host_->app().goToPage(2);
    EXPECT_NE(AVPageViewGetPage(view_), before);  // the handle tells a plug-in the page changed
    EXPECT_EQ(AVPageViewGetPageNum(view_), 2);
    desktop::UpdateAll();
    EXPECT_EQ(view_->renderCount, first + 1);
    AVPageViewZoomTo(view_, kAVZoomNoVary, 3 * kASFixedOne);
    desktop::UpdateAll();
    EXPECT_EQ(view_->renderCount, first + 2);
    EXPECT_THROW(host_->app().goToPage(4), ASException);
    EXPECT_EQ(AVPageViewGetPageNum(view_), 2);
}

TEST_F(PageView, ScrollingAPageLargerThanTheWindowDrawsItAfresh) {
    // The page fills the window before and after the scroll: the drawn area of the window is
    // the same, the part of the page in it is not.
    AVPageViewZoomTo(view_, kAVZoomNoVary, 16 * kASFixedOne);
    desktop::UpdateAll();
    const int drawn = view_->renderCount;
    const AVRect red = deviceRect(30, 30, 70, 50);
    AVPageViewScrollToRect(view_, &red, 0, 0, 0);
    EXPECT_EQ(pixel((red.left + red.right) / 2, (red.top + red.bottom) / 2), kRed);
    EXPECT_EQ(view_->renderCount, drawn + 1);
}

TEST_F(PageView, InvertedRectangleIsXoredOverThePaintedPage) {
    AVPageViewZoomTo(view_, kAVZoomNoVary, 2 * kASFixedOne);
    const AVRect d = deviceRect(30, 30, 70, 50);
    // The zoom's repaint is still pending when the mark is drawn: it must not cover the mark.
    AVPageViewDrawNow(view_);
    AVRect mark{d.left + 2, d.top + 2, d.right - 2, d.bottom - 2};
    AVPageViewInvertRect(view_, &mark, 0);
    EXPECT_EQ(pixel(mark.left, mark.top), RGB(0, 255, 255));
    EXPECT_EQ(pixel(mark.right - 1, mark.bottom - 1), RGB(0, 255, 255));
    EXPECT_EQ(pixel(mark.left - 1, mark.top), kRed);
    EXPECT_EQ(pixel(mark.right, mark.bottom), kRed);
    EXPECT_EQ(pixel(d.right + 5, d.top), kWhite);
    // Inverting again takes the mark away.
    AVPageViewInvertRect(view_, &mark, 0);
    EXPECT_EQ(pixel(mark.left, mark.top), kRed);

    // A rectangle taken before the view scrolled to it is marked where it now shows.
    AVPageViewZoomTo(view_, kAVZoomNoVary, 16 * kASFixedOne);
    const AVRect far = deviceRect(30, 30, 70, 50);
    AVPageViewScrollToRect(view_, &far, 0, 0, 0);
    AVPageViewDrawNow(view_);
    AVPageViewInvertRect(view_, &far, 0);
    EXPECT_EQ(pixel((far.left + far.right) / 2, (far.top + far.bottom) / 2), RGB(0, 255, 255));
}

TEST(PageViewMark, MarkNarrowedToSixteenBitsIsDrawnWhereItsPageAreaShows) {
    // The plug-in shrinks the device rectangle of an image into its mark in 16-bit arithmetic.
    // A small image at the foot of a letter page, zoomed to fill the view, lies more than
    // 32767 device units down: the mark must still be drawn over it.
    desktop::Reset();
    TempDir dir;
    PdfBuilder pdf;
    pdf.addPage("1 0 0 rg 300 20 10 10 re f", "<< >>", 0, 612, 792);
    const auto path = dir.file("foot.pdf");
    pdf.save(path);
    RealHost host(path.string());
    AVPageView view = AVDocGetPageView(host.avDoc());
    AVPageViewZoomTo(view, kAVZoomNoVary, 50 * kASFixedOne);
    ASFixedRect r{fixed(300), fixed(30), fixed(310), fixed(20)};
    AVRect d{};
    AVPageViewRectToDevice(view, &r, &d);
    ASSERT_GT(d.bottom, 32767);
    AVPageViewScrollToRect(view, &d, 0, 0, 0);
    AVPageViewDrawNow(view);
    auto narrowed = [](ASInt32 v) { return static_cast<std::int16_t>(v); };
    const AVRect mark{narrowed(d.left + 2), narrowed(d.top + 2), narrowed(d.right - 2),
                      narrowed(d.bottom - 2)};
    AVPageViewInvertRect(view, &mark, 0);
    AVRect ap{};
    AVPageViewGetAperture(view, &ap);
    POINT centre{(d.left + d.right) / 2 - ap.left, (d.top + d.bottom) / 2 - ap.top};
    ClientToScreen(host.app().mainWindow(), &centre);
    EXPECT_EQ(desktop::ScreenPixel(centre.x, centre.y), RGB(0, 255, 255));
}

TEST(PageViewHostile, AbsurdPageBoxesAreShownWithoutFault) {
    // Boxes whose numbers overflow a float, are empty, or are far beyond any page; every
    // view operation and the painting must stay defined, at every zoom.
    desktop::Reset();
    TempDir dir;
    PdfBuilder pdf;
    for (const char* box :
         {"[0 0 1e39 1e39]", "[0 0 0 0]", "[-1e30 -1e30 1e30 1e30]", "[0 0 14400 14400]"}) {
        pdf.addPageObject(std::string("<< /MediaBox ") + box + " /Rotate 90 /Contents " +
                          pdf.addStream("<< >>", "1 0 0 rg 0 0 100 100 re f") + " >>");
    }
    const auto path = dir.file("boxes.pdf");
    pdf.save(path);
    RealHost host(path.string());
    AVPageView view = AVDocGetPageView(host.avDoc());
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        host.app().goToPage(page);
        for (ASFixed zoom : {kASFixedOne / 12, kASFixedOne, 64 * kASFixedOne}) {
            AVPageViewZoomTo(view, kAVZoomNoVary, zoom);
            ASFixedRect r{0, 100 * kASFixedOne, 100 * kASFixedOne, 0};
            AVRect d{};
            AVPageViewRectToDevice(view, &r, &d);
            AVPageViewScrollToRect(view, &d, 0, 0, 0);
            AVRect far{2000000000, 2000000000, 2100000000, 2100000000};
            AVPageViewScrollToRect(view, &far, 0, 0, 0);
            AVRect ap{};
            AVPageViewGetAperture(view, &ap);
            EXPECT_LE(ap.left, ap.right);
            EXPECT_LE(ap.top, ap.bottom);
            AVPageViewDrawNow(view);
            AVPageViewInvertRect(view, &d, 0);
            AVRect extreme{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
            AVPageViewInvertRect(view, &extreme, 0);
            AVPageViewScrollToRect(view, &extreme, 1, 1, INT16_MIN);
            desktop::UpdateAll();
        }
    }
}

TEST_F(PageView, BusyCursorIsTheWindowSystemsWaitCursorWhileSet) {
    AVCursor saved = AVSysGetCursor();
    AVCursor busy = AVSysGetStandardCursor(kAVBusyCursor);
    AVSysSetCursor(busy);
    EXPECT_EQ(AVSysGetCursor(), busy);
    const CursorInfo* shown = DescribeCursor(GetCursor());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->standardId, 32514);  // the hourglass
    AVSysSetCursor(saved);
    EXPECT_EQ(AVSysGetCursor(), saved);
    EXPECT_EQ(DescribeCursor(GetCursor())->standardId, 32512);  // the arrow

    // On a display the busy cursor is shown at once, while the host stays busy.
    struct Screen : desktop::Display {
        std::vector<int> shownCursors;
        void Present() override { shownCursors.push_back(DescribeCursor(GetCursor())->standardId); }
        void WaitForInput() override {}
    } screen;
    desktop::SetDisplay(&screen);
    AVSysSetCursor(busy);
    AVSysSetCursor(saved);
    desktop::SetDisplay(nullptr);
    EXPECT_EQ(screen.shownCursors, (std::vector<int>{32514, 32512}));

    // A cursor set by the window system (a window class's own) is the one saved and put back.
    SetCursor(LoadCursorA(nullptr, IDC_HAND));
    AVCursor hand = AVSysGetCursor();
    AVSysSetCursor(busy);
    AVSysSetCursor(hand);
    EXPECT_EQ(DescribeCursor(GetCursor())->standardId, 32649);
}

}  // namespace
