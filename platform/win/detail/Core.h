// The window manager's records: classes, windows and the process-wide desktop state. Only the
// window system's own sources include this.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/WinUser.h"
#include "platform/win/detail/Region.h"
#include "platform/win/detail/Surface.h"

namespace winsys {

struct WindowClass {
    std::string name;
    std::string key;  // the name in lower case: class names ignore case
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

struct ScrollBarState {
    int min = 0, max = 100, page = 0, pos = 0, trackPos = 0;
    UINT disabledArrows = 0;  // ESB_DISABLE_UP / ESB_DISABLE_DOWN bits
    bool tracking = false;
};

// Per-window data of a control or a dialog; each kind derives its own.
struct WindowExtra {
    virtual ~WindowExtra() = default;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};  // in the parent's client coordinates (screen coordinates for top-levels)
    Window* parent = nullptr;
    Window* owner = nullptr;
    std::vector<Window*> children;  // front is the top of the z-order
    int id = 0;
    HINSTANCE instance = nullptr;
    std::map<int, LONG_PTR> longs;  // GWLP_USERDATA and the dialog slots
    HFONT font = nullptr;
    ScrollBarState vscroll;
    HMENU menu = nullptr;  // a top-level window's menu bar, drawn in its non-client area
    std::unique_ptr<WindowExtra> extra;  // control or dialog state
    // Painting state: the pending update area in client coordinates (a bounding rectangle).
    bool hasUpdate = false;
    bool eraseNeeded = false;
    bool frameDirty = false;
    RECT update{};
    bool destroyed = false;
    // A size the window's class works out only once its geometry is needed exactly: a combo
    // box's closed height follows its font, whose face a window nobody sees or measures need not
    // open. Until then the rectangle's left, top and right hold, its bottom does not.
    void (*pendingSize)(HWND) = nullptr;
    // The texts drawn on the window since its last paint began, where they were drawn (the
    // device context's coordinates), for a scripted user reading what the screen shows.
    std::vector<std::pair<POINT, std::string>> paintedTexts;
};

struct Desktop {
    Surface canvas;
    std::unique_ptr<Window> root;  // the desktop window
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::vector<std::unique_ptr<Window>> graveyard;  // destroyed, freed when no call is active
    std::map<std::string, std::shared_ptr<WindowClass>> classes;  // key: lower-case name
    UINT_PTR nextHandle = 0x10;
    std::deque<MSG> queue;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    HCURSOR cursor = nullptr;
    POINT mouse{0, 0};
    DWORD now = 0;
    int callDepth = 0;
    bool quitPosted = false;
};

Desktop& TheDesktop();
// Builds the desktop on first use; the default size is 1280 x 1024.
void EnsureDesktop();
// The canvas for drawing on it or reading it: its pixels are made on the first such use, so a
// run that paints nothing never holds them.
Surface& LiveCanvas();

Window* FromHandle(HWND hwnd);
// A control's own state, made on its first message; null for a handle that is no window.
template <class State>
State* ControlState(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return nullptr;
    if (!w->extra)
        w->extra = std::make_unique<State>();
    return dynamic_cast<State*>(w->extra.get());
}
Window* Root();
bool IsTopLevel(const Window* w);
Window* TopLevelOf(Window* w);
bool IsVisibleChain(const Window* w);
bool IsEnabledChain(const Window* w);
bool IsDescendant(const Window* ancestor, const Window* w);

// Geometry in screen coordinates. The exact rectangles work out a pending size first.
struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
    int caption = 0;  // height of the caption band inside the frame, 0 for none
    int frame = 0;    // width of the outer frame
    int edge = 0;     // client edge inside the frame
    int menu = 0;     // height of the menu bar below the caption, 0 for none
    bool vscroll = false;
};
Insets NonClientInsets(DWORD style, DWORD exStyle);
// The insets of one window: its style's, and its menu bar's.
Insets InsetsOf(const Window* w);
RECT WindowScreenRect(const Window* w);
RECT ClientScreenRect(const Window* w);
// The same as far as they are known without working out a pending size: its bottom is open.
RECT KnownScreenRect(const Window* w);
RECT KnownClientScreenRect(const Window* w);
// Works out a window's pending size, clipping what waits for painting to the new client area.
void SettleSize(const Window* w);
POINT ClientOrigin(const Window* w);
RECT ClientRectOf(const Window* w);  // (0, 0, width, height)
// The vertical scroll bar's rectangle in screen coordinates, empty without WS_VSCROLL.
RECT VScrollScreenRect(const Window* w);
RECT CaptionScreenRect(const Window* w);
// The band of a window's menu bar in screen coordinates, empty without one.
RECT MenuBarScreenRect(const Window* w);

// What a device context on w may touch, in screen coordinates.
Region VisibleRegion(const Window* w, bool clientOnly);
// Marks everything under a screen rectangle for repainting.
void ExposeScreenRect(const RECT& screen);
void InvalidateWindow(Window* w, const RECT* clientRect, bool erase, bool children, bool frame);
// The next window that wants painting, parents before children; nullptr when none.
Window* NextPaintTarget();
void PaintWindowNow(Window* w);

LRESULT CallProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void FreeGraveyard();

// Non-client painting and hit testing (NonClient.cpp).
void DrawNonClient(Window* w);
LRESULT NonClientHitTest(Window* w, POINT screen);
bool IsTransparentForHits(Window* w);

// Menu bars and drop-down menus (Menu.cpp, MenuBar.cpp, MenuTrack.cpp).
int MenuBarHeight(const Window* w);
void DrawMenuBarOf(Window* w, HDC windowDc);
// While a menu is being tracked, input goes to it first; true when it took the input.
bool MenuMouseDown(POINT screen);
bool MenuMouseMove(POINT screen);
bool MenuMouseUp(POINT screen);
bool MenuKey(UINT vk, char ch);
// A press on a window's menu bar, or the keyboard's way into it (Alt, F10, Alt+letter).
void MenuBarPressed(Window* w, POINT screen);
bool MenuKeyboardEntry(Window* top, UINT vk, char mnemonic);
void EndMenuTracking();
// A window is being destroyed: a menu it owns closes.
void MenuWindowGone(HWND hwnd);
void DestroyMenusOf(Window* w);

// Class-registration used by the built-in controls.
void RegisterSystemClasses();
COLORREF SysColor(int index);

void DropTimersOf(HWND hwnd);
void ReraiseForActivation(Window* w);

// Tears everything down (Reset of the desktop).
void DestroyAllWindows();
void ResetTimers();
void ResetInput();
void ResetGdi();

}  // namespace winsys
