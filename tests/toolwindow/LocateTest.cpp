// The double click that zooms the host's page view to an image and marks it, on the real
// host: the zoom passed for unrotated and turned pages and for a skewed placement, the order
// of the host calls, and a locate on a page that has left the view.
#include <cmath>

#include "HostCallSpy.h"
#include "ToolWindowFixture.h"
#include "plugin/toolwindow/ImageBox.h"

namespace toolwindowtest {
namespace {

TEST(ImageBoxTest, TheBoxHoldsAllFourMappedCorners) {
    auto fixed = [](double v) { return static_cast<ASFixed>(std::lround(v * 65536)); };
    // clang-format off
    struct Case { double a, b, c, d, h, v; ImageBox box; };
    const Case cases[] = {
        {100, 0,  0,   50, 10,  20,  {10, 110, 20, 70}},
        {0,   50, -100, 0, 200, 20,  {100, 200, 20, 70}},  // a quarter turn
        {-100, 0, 0,  -50, 300, 300, {200, 300, 250, 300}},  // a half turn
        {60,  80, -40, 30, 200, 200, {160, 260, 200, 310}},  // turned and skewed
    };
    // clang-format on
    for (const Case& c : cases) {
        const ASFixedMatrix m{fixed(c.a), fixed(c.b), fixed(c.c),
                              fixed(c.d), fixed(c.h), fixed(c.v)};
        const ImageBox box = imageBox(m);
        EXPECT_DOUBLE_EQ(box.minX, c.box.minX);
        EXPECT_DOUBLE_EQ(box.maxX, c.box.maxX);
        EXPECT_DOUBLE_EQ(box.minY, c.box.minY);
        EXPECT_DOUBLE_EQ(box.maxY, c.box.maxY);
    }
}

TEST(ImageBoxTest, FixedConversionRoundsHalfUpAndStaysInRange) {
    EXPECT_EQ(toFixedTruncated(1.0), 65536);
    EXPECT_EQ(toFixedTruncated(400.0 / 110), static_cast<ASFixed>(400.0 / 110 * 65536 + 0.5));
    EXPECT_EQ(toFixedTruncated(-5.0), -327679);  // -327679.5 truncates toward zero
    EXPECT_EQ(toFixedTruncated(1e9), std::numeric_limits<ASFixed>::max());
    EXPECT_EQ(toFixedTruncated(-1e9), std::numeric_limits<ASFixed>::min());
}

struct LocateCase {
    const char* what;
    int rotate;
    const char* matrix;
    double zoom;
    double markWidth, markHeight;  // device units, the box at that zoom less the inset
};

class LocateTest : public ToolWindowTest {
  protected:
    // The page view shows width × height device units: the main window's client area, which
    // a host may take its aperture from, and the aperture itself.
    void showView(int width, int height) {
        HWND main = host_->app().mainWindow();
        RECT frame{}, client{};
        GetWindowRect(main, &frame);
        GetClientRect(main, &client);
        SetWindowPos(main, nullptr, 0, 0, width + (frame.right - frame.left) - client.right,
                     height + (frame.bottom - frame.top) - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER);
        view().aperture = AVRect{0, 0, width, height};
    }
};

TEST_F(LocateTest, TheViewIsZoomedToTheImageWithItsMargin) {
    // A 400 × 300 view; a 100 × 50 point image is a 110 × 60 box with the margin.
    // clang-format off
    const LocateCase cases[] = {
        {"unrotated", 0,   "100 0 0 50 100 100",   400.0 / 110, 110, 60},
        {"90",        90,  "100 0 0 50 100 100",   300.0 / 110, 60,  110},
        {"180",       180, "100 0 0 50 100 100",   400.0 / 110, 110, 60},
        {"270",       270, "100 0 0 50 100 100",   300.0 / 110, 60,  110},
        {"skewed",    0,   "60 80 -40 30 200 200", 300.0 / 120, 110, 120},
    };
    // clang-format on
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.what);
        PageRecipe page;
        page.rotate = c.rotate;
        page.images.push_back({samplesImage(8, 8), "20 0 0 20 10 10"});
        page.images.push_back({samplesImage(16, 8), c.matrix});
        settings().toolWindowRect = ToolWindowRect{900, 100, 1100, 390};
        open(writePdf(dir_.file(std::string(c.what) + ".pdf"), {page}));
        showView(400, 300);
        window_.refresh();

        doubleClickRow(1);

        const ASFixed passed = static_cast<ASFixed>(c.zoom * 65536 + 0.5);
        EXPECT_EQ(view().zoom, passed / 65536.0);
        ASSERT_EQ(view().invertedRects.size(), 1u);
        const AVRect mark = view().invertedRects[0];
        EXPECT_NEAR(mark.right - mark.left, c.markWidth * view().zoom - 4, 1.0);
        EXPECT_NEAR(mark.bottom - mark.top, c.markHeight * view().zoom - 4, 1.0);
        // The selection moved to the row and stays there.
        EXPECT_EQ(window_.thumbnailPanel.selectedIndex, 1);
        EXPECT_EQ(window_.infoPanel.widthText, "16 pix");

        window_.clearPanel();
        window_.DestroyWindow();
        host_.reset();
    }
}

// The mark is drawn once, by inversion, after the view has been repainted at its new zoom.
TEST_F(LocateTest, TheHostIsAskedInOrderAndTheMarkComesAfterTheRepaint) {
    PageRecipe page;
    page.images.push_back({samplesImage(8, 8), "100 0 0 50 100 100"});
    open(writePdf(dir_.file("order.pdf"), {page}));
    window_.refresh();
    HostCallSpy spy;
    window_.locateSelectedImage();
    const std::vector<std::string> expected = {
        "AVAppGetActiveDoc",     "AVDocGetPageView",       "AVPageViewGetPage",
        "AVPageViewGetAperture", "PDEElementGetMatrix",    "PDPageGetRotate",
        "AVPageViewZoomTo",      "AVPageViewRectToDevice", "AVPageViewScrollToRect",
        "AVPageViewDrawNow",     "AVPageViewInvertRect"};
    EXPECT_EQ(HostCallSpy::calls(), expected);
}

// The element of a page no longer in view is not read: the list is emptied instead, for the
// next tick to fill with the page now shown.
TEST_F(LocateTest, ALocateAfterThePageLeftTheViewDoesNothing) {
    PageRecipe page;
    page.images.push_back({samplesImage(8, 8), "100 0 0 50 100 100"});
    open(writePdf(dir_.file("gone.pdf"), {page, page}));
    window_.refresh();
    host_->app().setCurrentPage(1);
    const double zoom = view().zoom;
    window_.locateSelectedImage();
    EXPECT_EQ(view().zoom, zoom);
    EXPECT_TRUE(view().invertedRects.empty());
    EXPECT_TRUE(window_.pageImages.empty());
    EXPECT_EQ(window_.lastPage, nullptr);
}

}  // namespace
}  // namespace toolwindowtest
