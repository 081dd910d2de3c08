// What a window's last paint drew in words, as the scripted user reads it off the screen.
#include <string>

#include "PlatformTest.h"
#include "platform/win/WinGdi.h"
#include "platform/win/WinMessages.h"

namespace {

std::string g_value;  // what the window below shows beside its label

LRESULT LabelledProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        TextOutA(dc, 7, 4, "Width:", -1);
        if (!g_value.empty()) {
            TextOutA(dc, 39, 4, g_value.c_str(), static_cast<int>(g_value.size()));
        }
        RECT r{10, 20, 200, 40};
        DrawTextA(dc, "drawn text", -1, &r, DT_LEFT);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class PaintedTexts : public PlatformTest {};

TEST_F(PaintedTexts, LastPaintIsReadWithWhereEachTextWasDrawn) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = LabelledProc;
    wc.lpszClassName = "PaintedTextProbe";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "PaintedTextProbe", "", WS_POPUP | WS_VISIBLE, 10, 10, 300, 60,
                                nullptr, nullptr, nullptr, nullptr);
    g_value = "640 pix";
    InvalidateRect(hwnd, nullptr, TRUE);
    auto texts = user::PaintedTexts(hwnd);  // the paint still pending is done first
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "Width:");
    EXPECT_EQ(texts[1].text, "640 pix");
    EXPECT_EQ(texts[1].at.x, 39);
    EXPECT_EQ(texts[1].at.y, 4);
    EXPECT_EQ(texts[2].text, "drawn text");
    EXPECT_EQ(texts[2].at.x, 10);

    // A new paint replaces what the last one drew: an emptied value is gone.
    g_value.clear();
    InvalidateRect(hwnd, nullptr, TRUE);
    texts = user::PaintedTexts(hwnd);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].text, "drawn text");
    DestroyWindow(hwnd);
    EXPECT_TRUE(user::PaintedTexts(hwnd).empty());
}

}  // namespace
