// Windows, timers on the advanced clock, mouse capture and dragging, and scroll-bar requests.
#include <string>
#include <vector>

#include "PlatformTest.h"
#include "platform/mfc/AfxAll.h"

namespace {

// Logs the timer, mouse and scroll-bar messages that reach small test windows and compares them
// with what scripted input should cause. MakeWindow registers a class whose procedure appends to
// the shared g_log before default handling; desktop and user calls then advance the clock or move
// the mouse. Entries carry no window handle, so a test with two windows tells them apart by
// coordinates or by clearing the log in between. Other tests read rectangles or screen pixels
// instead.
struct Recorded {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Recorded> g_log;

// Leaving out paint, activation and other traffic keeps exact counts possible, such as the three
// entries of the capture test.
LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_TIMER || m == WM_VSCROLL || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP ||
        m == WM_MOUSEMOVE || m == WM_LBUTTONDBLCLK || m == WM_MOUSEWHEEL)
        g_log.push_back(Recorded{m, w, l});
    return DefWindowProcA(h, m, w, l);
}

// The running number gives a fresh class name per call. With a repeated name RegisterClassA would
// fail, and the window would get the class style registered first. Clearing the log at the end
// drops creation traffic, but also whatever earlier windows had logged.
HWND MakeWindow(DWORD style, int x, int y, int w, int h, UINT classStyle = CS_DBLCLKS) {
    static int n = 0;
    const std::string name = "RecordingClass" + std::to_string(n++);
    WNDCLASSA wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = RecordingProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = name.c_str();
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, name.c_str(), "Recorder", style | WS_VISIBLE, x, y, w, h,
                                nullptr, nullptr, nullptr, nullptr);
    g_log.clear();
    return hwnd;
}

// The value is wParam, so WM_TIMER yields timer ids; for mouse messages the tests use just the
// number of entries.
std::vector<UINT> Messages(UINT only) {
    std::vector<UINT> out;
    for (const Recorded& r : g_log)
        if (r.message == only)
            out.push_back(static_cast<UINT>(r.wParam));
    return out;
}

}  // namespace

TEST_F(PlatformTest, TimersFireOnlyAsTheClockIsAdvanced) {
    HWND w = MakeWindow(WS_POPUP, 10, 10, 100, 100);
    SetTimer(w, 2, 300, nullptr);
    SetTimer(w, 7, 1000, nullptr);
    desktop::PumpMessages();
    EXPECT_TRUE(Messages(WM_TIMER).empty());
    desktop::AdvanceClock(299);
    EXPECT_TRUE(Messages(WM_TIMER).empty());
    // Reaches 300 ms, the first due time of timer 2. The next 700 ms bring it again at 600 and
    // 900, and timer 7 at 1000; timer 2 would next be due at 1200.
    desktop::AdvanceClock(1);
    EXPECT_EQ(Messages(WM_TIMER), (std::vector<UINT>{2}));
    desktop::AdvanceClock(700);  // to 1000 ms: 600, 900, then both at 1000... 2 first by age
    EXPECT_EQ(Messages(WM_TIMER), (std::vector<UINT>{2, 2, 2, 7}));
    KillTimer(w, 2);
    desktop::AdvanceClock(1000);
    EXPECT_EQ(Messages(WM_TIMER), (std::vector<UINT>{2, 2, 2, 7, 7}));
    // The tick count starts from zero in this test: 299 + 1 + 700 + 1000 = 2000.
    EXPECT_EQ(GetTickCount(), 2000u);
    DestroyWindow(w);
    desktop::AdvanceClock(5000);  // a destroyed window's timers are gone
    EXPECT_EQ(Messages(WM_TIMER).size(), 5u);
}

TEST_F(PlatformTest, CaptureKeepsADragWithTheWindowOutsideIt) {
    HWND w = MakeWindow(WS_POPUP, 100, 100, 50, 50);
    HWND other = MakeWindow(WS_POPUP, 300, 100, 50, 50);
    g_log.clear();
    user::MouseDown(POINT{110, 110});
    SetCapture(w);
    user::MouseMove(POINT{320, 120});  // over the other window, still to the captured one
    user::MouseUp(POINT{320, 120});
    ReleaseCapture();
    ASSERT_EQ(g_log.size(), 3u);
    EXPECT_EQ(g_log[1].message, static_cast<UINT>(WM_MOUSEMOVE));
    // Screen x 320 less the window's left edge 100 gives 220, well outside its 50-pixel width; y
    // is 120 - 100 = 20.
    EXPECT_EQ(GET_X_LPARAM(g_log[1].lParam), 220);  // client coordinates of w
    EXPECT_EQ(GET_Y_LPARAM(g_log[1].lParam), 20);
    EXPECT_EQ(g_log[1].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(g_log[2].message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(GetCapture(), nullptr);

    // Without capture the same move goes to the window under the pointer.
    g_log.clear();
    user::MouseMove(POINT{320, 120});
    ASSERT_EQ(g_log.size(), 1u);
    // Now measured from the other window's left edge: 320 - 300 = 20.
    EXPECT_EQ(GET_X_LPARAM(g_log[0].lParam), 20);
    DestroyWindow(other);
    DestroyWindow(w);
}

TEST_F(PlatformTest, DoubleClicksNeedTheClassStyleAndTwoQuickClicks) {
    HWND w = MakeWindow(WS_POPUP, 10, 10, 80, 80);
    user::DoubleClickAt(w, POINT{5, 5});
    EXPECT_EQ(Messages(WM_LBUTTONDBLCLK).size(), 1u);
    g_log.clear();
    user::ClickAt(w, POINT{5, 5});
    user::ClickAt(w, POINT{5, 5});  // two scripted clicks stay two clicks
    EXPECT_TRUE(Messages(WM_LBUTTONDBLCLK).empty());
    HWND plain = MakeWindow(WS_POPUP, 200, 10, 80, 80, 0);
    user::DoubleClickAt(plain, POINT{5, 5});
    EXPECT_TRUE(Messages(WM_LBUTTONDBLCLK).empty());
    // Without CS_DBLCLKS the second press arrives as an ordinary button-down, making two. The
    // earlier clicks on w are not counted, since creating the plain window cleared the log.
    EXPECT_EQ(Messages(WM_LBUTTONDOWN).size(), 2u);
}

TEST_F(PlatformTest, ScrollBarRequestsReachTheWindow) {
    // A 100-pixel-high client area: 16-pixel arrows, a 68-pixel trough, a 16-pixel thumb.
    HWND w = MakeWindow(WS_POPUP | WS_VSCROLL, 50, 50, 116, 100);
    SetScrollRange(w, SB_VERT, 0, 520, FALSE);
    SetScrollPos(w, SB_VERT, 0, TRUE);
    // The window is 116 wide, 100 of client area plus the 16-pixel bar, so this x runs down the
    // bar's middle.
    const int barX = 50 + 100 + 8;
    auto press = [&](int y) {
        user::MouseDown(POINT{barX, y});
        user::MouseUp(POINT{barX, y});
    };
    press(50 + 5);        // up arrow
    press(50 + 100 - 5);  // down arrow
    // The window procedure never moves the scroll position, so the thumb still covers y 66 to 82
    // and a press at 106 falls below it.
    press(50 + 16 + 40);  // trough below the thumb
    std::vector<UINT> codes;
    for (const Recorded& r : g_log)
        if (r.message == WM_VSCROLL)
            codes.push_back(LOWORD(r.wParam));
    EXPECT_EQ(codes, (std::vector<UINT>{SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL,
                                        SB_PAGEDOWN, SB_ENDSCROLL}));

    // Dragging the thumb to the end tracks to the maximum.
    g_log.clear();
    // Grabs the thumb at its middle, y 74. It can travel 68 - 16 = 52 pixels over 520 positions,
    // ten per pixel. The last move goes 76 pixels, past the end, so the position has to stop at
    // 520.
    user::MouseDown(POINT{barX, 50 + 16 + 8});
    user::MouseMove(POINT{barX, 50 + 16 + 30});
    user::MouseMove(POINT{barX, 50 + 100});
    user::MouseUp(POINT{barX, 50 + 100});
    std::vector<std::pair<UINT, UINT>> thumb;
    for (const Recorded& r : g_log)
        if (r.message == WM_VSCROLL)
            thumb.push_back({LOWORD(r.wParam), HIWORD(r.wParam)});
    // Two moves, the final position and the end of scrolling make at least four entries.
    ASSERT_GE(thumb.size(), 4u);
    EXPECT_EQ(thumb[0].first, static_cast<UINT>(SB_THUMBTRACK));
    EXPECT_GT(thumb[0].second, 0u);
    EXPECT_EQ(thumb[thumb.size() - 2], (std::pair<UINT, UINT>{SB_THUMBPOSITION, 520}));
    EXPECT_EQ(thumb.back().first, static_cast<UINT>(SB_ENDSCROLL));

    // A disabled bar sends nothing.
    g_log.clear();
    EnableScrollBar(w, SB_VERT, ESB_DISABLE_BOTH);
    press(50 + 5);
    press(50 + 100 - 5);
    EXPECT_TRUE(Messages(WM_VSCROLL).empty());
    DestroyWindow(w);
}

TEST_F(PlatformTest, DragRectangleOnTheScreenIsErasedByDrawingItAgain) {
    HWND w = MakeWindow(WS_POPUP, 20, 20, 200, 150);
    // Finishes pending painting first, so that the pixel read next is settled and no late paint
    // covers the inverted frame.
    desktop::UpdateAll();
    const COLORREF before = desktop::ScreenPixel(40, 40);
    CWindowDC screen(nullptr);
    CRect r(40, 40, 120, 100);
    screen.DrawDragRect(&r, CSize(1, 1), nullptr, CSize(1, 1));
    EXPECT_EQ(desktop::ScreenPixel(40, 40), before ^ 0xFFFFFF);
    EXPECT_EQ(desktop::ScreenPixel(41, 41), before);  // only a 1-pixel frame
    CRect moved(60, 60, 140, 120);
    // Passing the old rectangle inverts its frame a second time, which restores it, before the new
    // one is drawn. Pixel (60, 60) lies inside the old frame, not on it, so it is inverted once.
    screen.DrawDragRect(&moved, CSize(1, 1), &r, CSize(1, 1));
    EXPECT_EQ(desktop::ScreenPixel(40, 40), before);
    EXPECT_EQ(desktop::ScreenPixel(60, 60), before ^ 0xFFFFFF);
    DestroyWindow(w);
}

TEST_F(PlatformTest, ScrollingAWindowMovesItsChildrenAndRepaintsThem) {
    HWND panel = MakeWindow(WS_POPUP, 10, 10, 100, 100);
    HWND row = CreateWindowExA(0, "STATIC", "row", WS_CHILD | WS_VISIBLE, 0, 50, 100, 20, panel,
                               reinterpret_cast<HMENU>(3), nullptr, nullptr);
    desktop::UpdateAll();
    // Moves the row from 50..70 to 7..27. Client y 60 is thereby uncovered and y 20 falls on the
    // row; x 90 keeps the samples clear of the short label at the left.
    ScrollWindow(panel, 0, -43, nullptr, nullptr);
    RECT r = ClientRectIn(row, panel);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.bottom, 27);
    desktop::UpdateAll();
    EXPECT_EQ(desktop::ScreenPixel(10 + 90, 10 + 60), ::GetSysColor(COLOR_WINDOW));   // uncovered
    EXPECT_EQ(desktop::ScreenPixel(10 + 90, 10 + 20), ::GetSysColor(COLOR_BTNFACE));  // the row
    DestroyWindow(panel);
}

TEST_F(PlatformTest, TheWheelGoesToTheFocusWindowAndUnhandledUpToItsParent) {
    HWND top = MakeWindow(WS_POPUP, 10, 10, 100, 100);
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, nullptr,
                                 nullptr, nullptr);
    SetFocus(child);
    g_log.clear();
    user::Wheel(POINT{20, 20}, -120);
    // The child is a plain STATIC with no recording procedure, so this single entry proves that
    // the message was passed up to the parent.
    ASSERT_EQ(Messages(WM_MOUSEWHEEL).size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(g_log[0].wParam), -120);
    DestroyWindow(top);
}

TEST_F(PlatformTest, CaptionsMoveTheirWindowAndTheCloseBoxCloses) {
    DialogTemplate t = MakeTemplate("Movable", 100, 40, {});
    HWND dlg = CreateDialogIndirectParamA(
        nullptr, &t, nullptr,
        [](HWND h, UINT m, WPARAM w, LPARAM) -> INT_PTR {
            // The close box arrives here as an IDCANCEL command. The dialog is modeless, so it is
            // ended with DestroyWindow, not EndDialog.
            if (m == WM_COMMAND && LOWORD(w) == IDCANCEL)
                DestroyWindow(h);
            return m == WM_INITDIALOG;
        },
        0);
    ShowWindow(dlg, SW_SHOW);
    RECT before;
    GetWindowRect(dlg, &before);
    // A point within the caption band, so the press starts a window move instead of reaching the
    // client area.
    POINT grip{before.left + 20, before.top + 10};
    user::MouseDown(grip);
    user::MouseMove(POINT{grip.x - 15, grip.y + 30});
    user::MouseUp(POINT{grip.x - 15, grip.y + 30});
    RECT after;
    GetWindowRect(dlg, &after);
    EXPECT_EQ(after.left, before.left - 15);
    EXPECT_EQ(after.top, before.top + 30);
    // The close box sits at the right end of the caption.
    POINT box{after.right - 3 - 2 - 7, after.top + 3 + 9};
    user::MouseDown(box);
    user::MouseUp(box);
    EXPECT_FALSE(IsWindow(dlg));
}
