// A small window painted on the headless desktop and saved as PNG, read back by Pillow.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "PlatformTest.h"
#include "platform/mfc/AfxAll.h"

namespace {

// Paints a known picture: a red square with a 1-pixel black frame on a white brush.
class Swatch : public CWnd {
  public:
    void OnPaint() {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, RGB(255, 255, 255));
        CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
        CBrush brush(RGB(255, 0, 0));
        CPen* oldPen = dc.SelectObject(&pen);
        CBrush* oldBrush = dc.SelectObject(&brush);
        dc.Rectangle(10, 10, 30, 30);
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
        dc.SetPixel(50, 5, RGB(0, 0, 255));
        dc.Draw3dRect(40, 20, 20, 10, ::GetSysColor(COLOR_BTNHIGHLIGHT),
                      ::GetSysColor(COLOR_BTNSHADOW));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Swatch, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

// Pixels (x, y) of a PNG as "r,g,b" lines, read by Pillow.
std::string PixelsByPillow(const std::string& png, const std::vector<POINT>& points) {
    std::ostringstream script;
    script << "from PIL import Image; im = Image.open('" << png << "').convert('RGB'); "
           << "print(im.size[0], im.size[1]); ";
    for (const POINT& p : points)
        script << "print(*im.getpixel((" << p.x << ", " << p.y << "))); ";
    const std::string command = std::string(ORLENTA_PYTHON) + " -c \"" + script.str() + "\"";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string out;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

}  // namespace

TEST_F(PlatformTest, WindowSnapshotHasTheExpectedPixels) {
    Swatch swatch;
    LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                                     ::GetSysColorBrush(COLOR_BTNFACE));
    ASSERT_TRUE(swatch.CreateEx(WS_EX_TOOLWINDOW, cls, "Swatch", WS_POPUP | WS_VISIBLE, 100, 80, 70,
                                40, nullptr, nullptr));
    const std::string png = (std::filesystem::temp_directory_path() /
                             ("platform_snapshot_" + std::to_string(::getpid()) + ".png"))
                                .string();
    ASSERT_TRUE(desktop::SaveWindowPng(swatch.m_hWnd, png));
    const std::string pixels = PixelsByPillow(
        png, {{0, 0}, {10, 10}, {29, 29}, {20, 20}, {30, 30}, {50, 5}, {40, 20}, {59, 29}});
    EXPECT_EQ(pixels,
              "70 40\n"
              "255 255 255\n"  // background
              "0 0 0\n"        // the frame's corners
              "0 0 0\n"
              "255 0 0\n"        // inside: the brush
              "255 255 255\n"    // right and bottom edges are exclusive
              "0 0 255\n"        // the set pixel
              "255 255 255\n"    // 3-D frame: highlight top-left
              "128 128 128\n");  // shadow bottom-right
    std::filesystem::remove(png);

    // The whole desktop around the window keeps the desktop colour.
    EXPECT_EQ(desktop::ScreenPixel(99, 79), ::GetSysColor(COLOR_BACKGROUND));
    EXPECT_EQ(desktop::ScreenPixel(100 + 20, 80 + 20), RGB(255, 0, 0));
}

TEST_F(PlatformTest, CaptionedDialogPaintsItsFrameCaptionAndControls) {
    DialogTemplate t = MakeTemplate(
        "Orlenta Preferences", 150, 62,
        {{"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 92, 7, 50, 14},
         {"BUTTON", "Byte Order", -1, BS_GROUPBOX | WS_VISIBLE, 0, 6, 2, 63, 35},
         {"BUTTON", "IBM PC", 1027, BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, 0, 12, 12, 40, 10},
         {"EDIT", "123", 1061, WS_BORDER | WS_VISIBLE, 0, 6, 42, 40, 14}});
    HWND dlg = CreateDialogIndirectParamA(
        nullptr, &t, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0);
    ShowWindow(dlg, SW_SHOW);
    desktop::UpdateAll();
    RECT w;
    GetWindowRect(dlg, &w);
    // Caption band in the active caption colour, client in the button face colour.
    EXPECT_EQ(desktop::ScreenPixel(w.right - 40, w.top + 3 + 9),
              ::GetSysColor(COLOR_ACTIVECAPTION));
    POINT face{2, 2};
    ClientToScreen(dlg, &face);
    EXPECT_EQ(desktop::ScreenPixel(face.x, face.y), ::GetSysColor(COLOR_BTNFACE));
    // The edit box is white inside its sunken edge.
    RECT e;
    GetWindowRect(GetDlgItem(dlg, 1061), &e);
    EXPECT_EQ(desktop::ScreenPixel(e.right - 4, e.bottom - 4), ::GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(desktop::ScreenPixel(e.left, e.top), ::GetSysColor(COLOR_3DSHADOW));
    // The default button has a black outline.
    RECT b;
    GetWindowRect(GetDlgItem(dlg, IDOK), &b);
    EXPECT_EQ(desktop::ScreenPixel(b.left, b.top + 5), RGB(0, 0, 0));
    const char* keep = std::getenv("ORLENTA_KEEP_SNAPSHOT");
    if (keep)
        desktop::SaveDesktopPng(keep);
    DestroyWindow(dlg);
}

// Headless, pumping and updates leave painting pending; each way of looking at the canvas
// paints it first. With a display installed, an update paints at once.
TEST_F(PlatformTest, HeadlessPaintingWaitsUntilTheCanvasIsLookedAt) {
    struct Look {
        const char* name;
        void (*look)(HWND);
    };
    // clang-format off
    const Look looks[] = {
        {"pixel read",  [](HWND) { desktop::ScreenPixel(0, 0); }},
        {"canvas read", [](HWND) { desktop::CanvasPixels(); }},
        {"snapshot",    [](HWND w) {
             const std::string png = (std::filesystem::temp_directory_path() /
                                      ("platform_lazy_" + std::to_string(::getpid()) + ".png"))
                                         .string();
             desktop::SaveWindowPng(w, png);
             std::filesystem::remove(png);
         }},
    };
    // clang-format on
    LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                                     ::GetSysColorBrush(COLOR_BTNFACE));
    for (const Look& look : looks) {
        Swatch swatch;
        ASSERT_TRUE(swatch.CreateEx(WS_EX_TOOLWINDOW, cls, "Swatch", WS_POPUP | WS_VISIBLE, 100, 80,
                                    70, 40, nullptr, nullptr));
        desktop::PumpMessages();
        swatch.UpdateWindow();
        EXPECT_TRUE(::GetUpdateRect(swatch.m_hWnd, nullptr, FALSE)) << look.name;
        look.look(swatch.m_hWnd);
        EXPECT_FALSE(::GetUpdateRect(swatch.m_hWnd, nullptr, FALSE)) << look.name;
        EXPECT_EQ(desktop::ScreenPixel(110, 90), RGB(0, 0, 0)) << look.name;  // the frame
        swatch.DestroyWindow();
    }

    struct Silent : desktop::Display {
        void Present() override {}
        void WaitForInput() override {}
    } display;
    desktop::SetDisplay(&display);
    Swatch swatch;
    ASSERT_TRUE(swatch.CreateEx(WS_EX_TOOLWINDOW, cls, "Swatch", WS_POPUP | WS_VISIBLE, 100, 80, 70,
                                40, nullptr, nullptr));
    swatch.UpdateWindow();
    EXPECT_FALSE(::GetUpdateRect(swatch.m_hWnd, nullptr, FALSE));
    desktop::SetDisplay(nullptr);
    swatch.DestroyWindow();
}
