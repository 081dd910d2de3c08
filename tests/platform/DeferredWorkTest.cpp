// Work a desktop without a display leaves until it is needed: the canvas's pixels, the height
// of a closed combo box, the scroll of an edit box. Each is done, and done exactly, the moment
// something needs it.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "PlatformTest.h"
#include "platform/win/WinGdi.h"

namespace {

INT_PTR NoProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

std::vector<int>& Clicks() {
    static std::vector<int> ids;
    return ids;
}

INT_PTR CountClicks(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
        Clicks().push_back(LOWORD(wParam));
    return FALSE;
}

// A display that shows nothing: with it installed, every update paints at once.
struct Silent : desktop::Display {
    void Present() override {}
    void WaitForInput() override {}
};

class DeferredWork : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Clicks().clear();
    }
    void TearDown() override {
        desktop::SetDisplay(nullptr);
        PlatformTest::TearDown();
    }
};

}  // namespace

TEST_F(DeferredWork, TheCanvasIsMadeByTheFirstPaintOrRead) {
    struct Way {
        const char* name;
        void (*use)(HWND);
    };
    // clang-format off
    const Way ways[] = {
        {"pixel read",      [](HWND) { desktop::ScreenPixel(0, 0); }},
        {"canvas read",     [](HWND) { desktop::CanvasPixels(); }},
        {"dirty rectangles", [](HWND) { desktop::TakeDirtyRects(); }},
        {"snapshot",        [](HWND) {
             const std::string png = (std::filesystem::temp_directory_path() /
                                      ("deferred_" + std::to_string(::getpid()) + ".png"))
                                         .string();
             desktop::SaveDesktopPng(png);
             std::filesystem::remove(png);
         }},
        {"drawing on the screen", [](HWND) {
             HDC dc = GetDC(nullptr);
             RECT r{0, 0, 4, 4};
             FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
             ReleaseDC(nullptr, dc);
         }},
        {"a display's update", [](HWND w) {
             static Silent display;
             desktop::SetDisplay(&display);
             InvalidateRect(w, nullptr, TRUE);
             UpdateWindow(w);
         }},
    };
    // clang-format on
    for (const Way& way : ways) {
        desktop::Reset(640, 480);
        EXPECT_FALSE(desktop::CanvasPixelsMade()) << way.name;
        HWND w = CreateWindowExA(0, "STATIC", "Label", WS_POPUP | WS_VISIBLE | WS_BORDER, 300, 200,
                                 80, 20, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(w) << way.name;
        desktop::PumpMessages();
        UpdateWindow(w);
        EXPECT_FALSE(desktop::CanvasPixelsMade()) << way.name;
        way.use(w);
        desktop::SetDisplay(nullptr);
        EXPECT_TRUE(desktop::CanvasPixelsMade()) << way.name;
        // Made late, the canvas shows what it would have shown made early.
        EXPECT_EQ(desktop::ScreenPixel(639, 479), ::GetSysColor(COLOR_BACKGROUND)) << way.name;
        EXPECT_EQ(desktop::ScreenPixel(300, 200), RGB(0, 0, 0)) << way.name;  // the border
        desktop::Resize(320, 240);
        EXPECT_FALSE(desktop::CanvasPixelsMade()) << way.name;
    }
}

// The list's template height reaches over the "Under" button; closed, it is one line high and
// the button below it takes clicks. A click beside it needs no height at all.
TEST_F(DeferredWork, AClosedComboBoxIsFittedToItsFontOnlyWhenItsHeightIsNeeded) {
    constexpr int kList = 10, kBeside = 11, kUnder = 12;
    DialogTemplate t =
        MakeTemplate("Fitting", 160, 100,
                     {{"COMBOBOX", "", kList,
                       CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, 0, 5, 5, 60, 80},
                      {"BUTTON", "Beside", kBeside, WS_VISIBLE | WS_TABSTOP, 0, 80, 5, 50, 14},
                      {"BUTTON", "Under", kUnder, WS_VISIBLE | WS_TABSTOP, 0, 5, 25, 60, 14}});
    struct Case {
        const char* name;
        int click;
        bool measures;
    } cases[] = {
        {"beside", kBeside, false},
        {"under", kUnder, true},
    };
    for (const Case& c : cases) {
        Clicks().clear();
        HWND dlg = CreateDialogIndirectParamA(nullptr, &t, nullptr, CountClicks, 0);
        ASSERT_TRUE(dlg) << c.name;
        ShowWindow(dlg, SW_SHOW);
        HWND list = GetDlgItem(dlg, kList);
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("One"));
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Two"));
        const int facesBefore = desktop::FontFacesOpened();
        EXPECT_TRUE(user::ChooseIndex(list, 1)) << c.name;
        EXPECT_TRUE(user::Click(GetDlgItem(dlg, c.click))) << c.name;
        EXPECT_EQ(Clicks(), std::vector<int>{c.click}) << c.name;
        EXPECT_FALSE(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0)) << c.name;
        EXPECT_EQ(desktop::FontFacesOpened() > facesBefore, c.measures) << c.name;
        // However late it is fitted, the box is one line of the dialog font plus its frame.
        RECT r = ClientRectIn(list, dlg);
        EXPECT_EQ(r.top, 8) << c.name;
        EXPECT_EQ(r.bottom - r.top, 21) << c.name;
        EXPECT_EQ(user::Selection(list), 1) << c.name;
        DestroyWindow(dlg);
    }
}

// Typing scrolls the text to keep the caret in view. Headless nothing is measured until the
// box is painted, and then the scroll is the one a display would have shown key by key.
TEST_F(DeferredWork, AnEditBoxPaintedLateScrollsAsOnePaintedAtEveryKey) {
    constexpr int kBox = 20;
    DialogTemplate t =
        MakeTemplate("Typing", 120, 40,
                     {{"EDIT", "", kBox, ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0, 5,
                       5, 50, 14}});
    struct Run {
        std::vector<user::PaintedText> texts;
        std::vector<COLORREF> pixels;
        bool measuredWhileTyping = false;
    };
    auto run = [&](bool display) {
        Silent silent;
        if (display)
            desktop::SetDisplay(&silent);
        HWND dlg = CreateDialogIndirectParamA(nullptr, &t, nullptr, NoProc, 0);
        ShowWindow(dlg, SW_SHOW);
        HWND box = GetDlgItem(dlg, kBox);
        const int facesBefore = desktop::FontFacesOpened();
        auto keys = [](std::string_view chars) {
            for (char c : chars)
                user::KeyPress(c == '\b' ? VK_BACK : 0, c);
        };
        user::Type(box, "/srv/scans/2026/december/");
        user::KeyPress(VK_LEFT);
        user::KeyPress(VK_LEFT);
        user::KeyPress(VK_END);
        keys("originals/");
        Run result;
        result.measuredWhileTyping = desktop::FontFacesOpened() > facesBefore;
        // Changing the text in front of carets still to be measured measures them first.
        for (int i = 0; i < 3; ++i)
            user::KeyPress(VK_LEFT);
        keys("\bx");
        user::KeyPress(VK_END);
        keys("\b\b");
        for (int i = 0; i < 6; ++i)
            user::KeyPress(VK_LEFT);
        result.texts = user::PaintedTexts(box);
        RECT r;
        GetWindowRect(box, &r);
        for (int x = r.left; x < r.right; ++x)
            for (int y = r.top; y < r.bottom; ++y)
                result.pixels.push_back(desktop::ScreenPixel(x, y));
        DestroyWindow(dlg);
        desktop::SetDisplay(nullptr);
        return result;
    };
    const Run shown = run(true);
    const Run late = run(false);
    EXPECT_TRUE(shown.measuredWhileTyping);
    EXPECT_FALSE(late.measuredWhileTyping);
    ASSERT_EQ(late.texts.size(), shown.texts.size());
    ASSERT_FALSE(late.texts.empty());
    for (size_t i = 0; i < late.texts.size(); ++i) {
        EXPECT_EQ(late.texts[i].text, shown.texts[i].text) << i;
        EXPECT_EQ(late.texts[i].at.x, shown.texts[i].at.x) << i;
        EXPECT_EQ(late.texts[i].at.y, shown.texts[i].at.y) << i;
    }
    // Scrolled: the text starts left of the box.
    EXPECT_LT(late.texts[0].at.x, 0);
    EXPECT_EQ(late.pixels, shown.pixels);
}
