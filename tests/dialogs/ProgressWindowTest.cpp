// The progress window: its four lines, its place and frame, and the host's modal state and
// the wait cursor bracketing the time it is shown.
#include <vector>

#include "DialogTest.h"
#include "platform/mfc/Afx.h"
#include "plugin/batch/ProgressWindow.h"

namespace {

class ProgressWindowTest : public DialogTest {};

// The window's pixels as the desktop shows them now.
std::vector<COLORREF> WindowPixels(const ProgressWindow& window) {
    CRect r;
    window.GetWindowRect(&r);
    std::vector<COLORREF> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            pixels.push_back(desktop::ScreenPixel(x, y));
    return pixels;
}

// A display that counts how often it is asked to show the canvas.
struct CountingDisplay : desktop::Display {
    int presents = 0;
    void Present() override { ++presents; }
    void WaitForInput() override {}
};

struct DisplayScope {
    explicit DisplayScope(desktop::Display* d) { desktop::SetDisplay(d); }
    ~DisplayScope() { desktop::SetDisplay(nullptr); }
};

TEST_F(ProgressWindowTest, LinesFollowCreateSetPageAndSetImage) {
    ProgressWindow window;
    ASSERT_TRUE(window.create("scan.pdf", 3, 3));
    EXPECT_EQ(window.fileLine, "Processing File: scan.pdf");
    EXPECT_EQ(window.rangeLine, "Pages To Process: from 3 to 3");
    EXPECT_EQ(window.pageLine, "Processing Page: ...");
    EXPECT_EQ(window.imageLine, "Processing Image: ...");

    window.setPage(3);
    EXPECT_EQ(window.pageLine, "Processing Page: ...3");
    EXPECT_EQ(window.imageLine, "Processing Image: ...");
    window.setImage(12);
    EXPECT_EQ(window.imageLine, "Processing Image: ...12");
    window.setPage(4);  // the image line goes back to its bare label
    EXPECT_EQ(window.pageLine, "Processing Page: ...4");
    EXPECT_EQ(window.imageLine, "Processing Image: ...");
    window.destroy();
}

TEST_F(ProgressWindowTest, IsACentredHiddenCaptionedPopupUntilShown) {
    ProgressWindow window;
    ASSERT_TRUE(window.create("a.pdf", 1, 9));
    EXPECT_FALSE(window.IsWindowVisible());
    EXPECT_EQ(user::Text(window.m_hWnd), "Process Current File");
    CRect r;
    window.GetWindowRect(&r);
    EXPECT_EQ(r, CRect((800 - 250) / 2, (600 - 100) / 2, (800 + 250) / 2, (600 + 100) / 2));
    const DWORD style = window.GetStyle();
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_FALSE(style & WS_SYSMENU);
    EXPECT_EQ(window.GetExStyle() & (WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW),
              WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW);
    window.destroy();
}

TEST_F(ProgressWindowTest, ShownItHoldsTheHostModalWithTheWaitCursorAndHideEndsBoth) {
    const ModalCalls& calls = ModalCalls::get();
    ProgressWindow window;
    EXPECT_EQ(calls.windowsMade, 1);
    EXPECT_EQ(calls.lastPlatformThing, nullptr);  // the window did not exist yet
    window.create("a.pdf", 1, 2);
    window.hide();  // never shown: nothing to end
    EXPECT_EQ(calls.ends, 0);

    window.show();
    EXPECT_TRUE(window.IsWindowVisible());
    EXPECT_EQ(calls.begins, 1);
    EXPECT_EQ(calls.lastModalWindow, window.hostWindow);
    EXPECT_EQ(AfxWaitCursorDepth(), 1);

    window.hide();
    window.hide();
    EXPECT_EQ(calls.ends, 1);
    EXPECT_EQ(AfxWaitCursorDepth(), 0);

    window.destroy();
    window.destroy();
    EXPECT_EQ(calls.windowsDestroyed, 1);
    EXPECT_EQ(window.m_hWnd, nullptr);
}

// A run that ends early destroys the window while it is shown.
TEST_F(ProgressWindowTest, DestroyingItWhileShownEndsTheModalState) {
    const ModalCalls& calls = ModalCalls::get();
    {
        ProgressWindow window;
        window.create("a.pdf", 1, 2);
        window.show();
        window.setPage(1);
    }
    EXPECT_EQ(calls.begins, 1);
    EXPECT_EQ(calls.ends, 1);
    EXPECT_EQ(calls.windowsDestroyed, 1);
    EXPECT_EQ(AfxWaitCursorDepth(), 0);
}

TEST_F(ProgressWindowTest, PaintsItsLinesOnScreen) {
    ProgressWindow window;
    window.create("sample.pdf", 2, 5);
    window.show();
    window.setPage(2);
    window.setImage(1);
    const std::string path = std::string(DIALOGS_ARTIFACT_DIR) + "/progress_window.png";
    ASSERT_TRUE(desktop::SaveWindowPng(window.m_hWnd, path));
    // Text pixels differ from the background at the start of each line.
    CRect client;
    window.GetClientRect(&client);
    POINT origin{0, 0};
    ClientToScreen(window.m_hWnd, &origin);
    const COLORREF background = desktop::ScreenPixel(origin.x + 200, origin.y + 80);
    for (int line = 0; line < 4; ++line) {
        bool ink = false;
        for (int x = 10; x < 60 && !ink; ++x) {
            for (int y = 10 + 15 * line; y < 24 + 15 * line && !ink; ++y) {
                ink = desktop::ScreenPixel(origin.x + x, origin.y + y) != background;
            }
        }
        EXPECT_TRUE(ink) << "line " << line;
    }
    window.destroy();
}

// Headless, nobody looks between images: the window is only marked, and a read of the
// canvas paints it first, so it shows the latest numbers exactly as an immediate paint would.
TEST_F(ProgressWindowTest, HeadlessPaintingWaitsForSomeoneToLookAndThenIsExact) {
    ProgressWindow window;
    window.create("sample.pdf", 1, 3);
    window.show();
    window.setPage(2);
    window.setImage(7);
    const std::vector<COLORREF> atSeven = WindowPixels(window);
    for (int n = 8; n <= 20000; ++n)
        window.setImage(n);
    EXPECT_TRUE(GetUpdateRect(window.m_hWnd, nullptr, FALSE)) << "painted before anyone looked";
    const std::vector<COLORREF> deferred = WindowPixels(window);
    EXPECT_FALSE(GetUpdateRect(window.m_hWnd, nullptr, FALSE));
    EXPECT_NE(deferred, atSeven);

    window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(WindowPixels(window), deferred);
    window.destroy();
}

// With a display a new page is painted and shown at once.
TEST_F(ProgressWindowTest, WithADisplayEachPageIsShownAtOnce) {
    CountingDisplay display;
    DisplayScope scope(&display);
    ProgressWindow window;
    window.create("sample.pdf", 1, 3);
    window.show();
    EXPECT_EQ(display.presents, 1);
    for (int page = 1; page <= 3; ++page) {
        window.setPage(page);
        EXPECT_EQ(display.presents, 1 + page);
        EXPECT_FALSE(GetUpdateRect(window.m_hWnd, nullptr, FALSE)) << "page " << page;
    }
    window.destroy();
}

}  // namespace
