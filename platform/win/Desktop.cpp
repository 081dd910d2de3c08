// The process-wide desktop state, the desktop window, and the small helpers everything uses.
#include "platform/win/Desktop.h"

#include <algorithm>
#include <cstdio>

#include "platform/win/WinGdi.h"
#include "platform/win/detail/Core.h"

namespace winsys {

namespace {

// Keeps one Desktop for the whole process, built on first use, and gives the window code its way
// into it through TheDesktop, FromHandle and the parent-chain tests. Messages reach window
// procedures through CallProc, whose nesting count tells FreeGraveyard when destroyed windows may
// be freed. The canvas starts as a size and a background colour, and LiveCanvas gives it pixels
// when something has to draw or read. The functions in the desktop namespace that read pixels or
// changed areas call UpdateAll first, so pending painting is included. The Win32-style colour,
// metric, rectangle and arithmetic helpers sit between the two.
Desktop* g_desktop = nullptr;

LRESULT DesktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_BACKGROUND));
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Reports the background as erased without drawing, because WM_PAINT above fills the whole
    // update rectangle itself.
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A new canvas: only its size and background until something draws on it or reads it.
void NewCanvas(Desktop& d, int width, int height) {
    d.canvas = Surface::Deferred(width, height, SysColor(COLOR_BACKGROUND));
    d.canvas.trackDirty = true;
    // Replaces whatever was recorded for the old canvas with one rectangle covering the new one,
    // so the next TakeDirtyRects includes all of it.
    d.canvas.dirty.assign(1, d.canvas.bounds());
}

// Runs for the first build and again for each Reset. The root window is made once and afterwards
// only given its new size, so its handle and pointers to it stay good across a Reset.
void BuildRoot(int width, int height) {
    Desktop& d = *g_desktop;
    NewCanvas(d, width, height);
    if (!d.root) {
        d.root = std::make_unique<Window>();
        d.root->handle = reinterpret_cast<HWND>(d.nextHandle);
        d.nextHandle += 4;
        auto cls = std::make_shared<WindowClass>();
        cls->name = "#32769";
        cls->key = "#32769";
        cls->proc = DesktopProc;
        d.root->cls = cls;
        d.root->proc = DesktopProc;
    }
    d.root->style = WS_VISIBLE;
    d.root->rect = RECT{0, 0, width, height};
    // An update still waiting belonged to the previous canvas; the new one already starts in the
    // background colour.
    d.root->hasUpdate = false;
}

}  // namespace

Desktop& TheDesktop() {
    EnsureDesktop();
    return *g_desktop;
}

void EnsureDesktop() {
    // The pointer is set before BuildRoot, which dereferences it, and a nested call to TheDesktop
    // during the rest of the setup returns here instead of building a second desktop.
    if (g_desktop)
        return;
    g_desktop = new Desktop();  // lives for the process: windows may outlive static objects
    BuildRoot(desktop::kDefaultWidth, desktop::kDefaultHeight);
    RegisterSystemClasses();
}

Surface& LiveCanvas() {
    Surface& canvas = TheDesktop().canvas;
    canvas.ensurePixels();
    return canvas;
}

Window* Root() {
    return TheDesktop().root.get();
}

Window* FromHandle(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    Desktop& d = TheDesktop();
    // The root is held apart from the windows map, so its handle has to be matched before the
    // lookup. A handle found in neither place gives null.
    if (hwnd == d.root->handle)
        return d.root.get();
    auto it = d.windows.find(hwnd);
    return it == d.windows.end() ? nullptr : it->second.get();
}

bool IsTopLevel(const Window* w) {
    return w && w->parent == Root();
}

// Climbs until the parent is the root. A window without a parent, the root included, is returned
// as it is, and null gives null.
Window* TopLevelOf(Window* w) {
    while (w && w->parent && w->parent != Root())
        w = w->parent;
    return w;
}

// The window and its ancestors below the root must all have WS_VISIBLE. A chain that ends without
// reaching the root counts as not visible, and so does null; IsEnabledChain instead answers true
// in both cases.
bool IsVisibleChain(const Window* w) {
    for (; w && w != Root(); w = w->parent)
        if (!(w->style & WS_VISIBLE))
            return false;
    return w != nullptr;
}

bool IsEnabledChain(const Window* w) {
    for (; w && w != Root(); w = w->parent)
        if (w->style & WS_DISABLED)
            return false;
    return true;
}

// A window counts as its own descendant, since the test starts at w itself.
bool IsDescendant(const Window* ancestor, const Window* w) {
    for (; w; w = w->parent)
        if (w == ancestor)
            return true;
    return false;
}

LRESULT CallProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!w || w->destroyed || !w->proc)
        return 0;
    Desktop& d = TheDesktop();
    // A procedure may send further messages or destroy its own window, so the depth covers every
    // call still on the stack. While it is above zero the graveyard is kept, and w is not touched
    // after the procedure returns.
    ++d.callDepth;
    LRESULT r = w->proc(w->handle, message, wParam, lParam);
    --d.callDepth;
    return r;
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallProc(FromHandle(hwnd), message, wParam, lParam);
}

void FreeGraveyard() {
    Desktop& d = TheDesktop();
    if (d.callDepth == 0)
        d.graveyard.clear();
}

COLORREF SysColor(int index) {
    // The classic grey scheme, which the dialogs' bitmaps are drawn for.
    static const COLORREF colors[COLOR_COUNT] = {
        RGB(192, 192, 192),  // scroll bar
        RGB(0, 128, 128),    // desktop
        RGB(0, 0, 128),      // active caption
        RGB(128, 128, 128),  // inactive caption
        RGB(192, 192, 192),  // menu
        RGB(255, 255, 255),  // window
        RGB(0, 0, 0),        // window frame
        RGB(0, 0, 0),        // menu text
        RGB(0, 0, 0),        // window text
        RGB(255, 255, 255),  // caption text
        RGB(192, 192, 192),  // active border
        RGB(192, 192, 192),  // inactive border
        RGB(128, 128, 128),  // application workspace
        RGB(0, 0, 128),      // highlight
        RGB(255, 255, 255),  // highlight text
        RGB(192, 192, 192),  // button face
        RGB(128, 128, 128),  // button shadow
        RGB(128, 128, 128),  // grey text
        RGB(0, 0, 0),        // button text
        RGB(192, 192, 192),  // inactive caption text
        RGB(255, 255, 255),  // button highlight
        RGB(0, 0, 0),        // 3-D dark shadow
        RGB(223, 223, 223),  // 3-D light
        RGB(0, 0, 0),        // tooltip text
        RGB(255, 255, 225),  // tooltip background
    };
    // The table is ordered by the COLOR_ constants, so an entry's position is its meaning; an
    // index outside it gives 0, which is black.
    if (index < 0 || index >= COLOR_COUNT)
        return 0;
    return colors[index];
}

}  // namespace winsys

using namespace winsys;

DWORD GetSysColor(int index) {
    return SysColor(index);
}

// The screen size follows the canvas and so changes with Reset and Resize; the other metrics are
// fixed, and an index not listed gives 0.
int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return TheDesktop().canvas.width;
        case SM_CYSCREEN:
            return TheDesktop().canvas.height;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB:
            return 16;
        case SM_CYCAPTION:
            return 18;
        case SM_CYSMCAPTION:
            return 15;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return 4;
    }
    return 0;
}

BOOL MessageBeep(UINT) {
    return TRUE;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT rect) {
    return SetRect(rect, 0, 0, 0, 0);
}
BOOL IsRectEmpty(LPCRECT rect) {
    return !rect || Empty(*rect) ? TRUE : FALSE;
}
BOOL PtInRect(LPCRECT rect, POINT point) {
    return rect && Contains(*rect, point) ? TRUE : FALSE;
}
BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect)
        return FALSE;
    *rect = Offset(*rect, dx, dy);
    return TRUE;
}
BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect)
        return FALSE;
    // Each side moves, so the width grows by twice dx. Negative amounts shrink without a limit:
    // left 10 and right 20 with dx -6 become 16 and 14, an inverted rectangle.
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}
BOOL IntersectRect(LPRECT out, LPCRECT a, LPCRECT b) {
    if (!out || !a || !b)
        return FALSE;
    *out = Intersect(*a, *b);
    return Empty(*out) ? FALSE : TRUE;
}
BOOL UnionRect(LPRECT out, LPCRECT a, LPCRECT b) {
    if (!out || !a || !b)
        return FALSE;
    // An empty rectangle is left out, so that {0,0,0,0} does not stretch the union to the origin.
    // Otherwise {0,0,10,10} and {5,5,20,8} give {0,0,20,10}. The result is built before it is
    // stored, so out may be a or b.
    if (Empty(*a)) {
        *out = *b;
    } else if (Empty(*b)) {
        *out = *a;
    } else {
        *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return Empty(*out) ? FALSE : TRUE;
}
BOOL EqualRect(LPCRECT a, LPCRECT b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
                   a->bottom == b->bottom
               ? TRUE
               : FALSE;
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    long long p = static_cast<long long>(number) * numerator;
    // Adding half the divisor, with the sign of the product, rounds to nearest with halves away
    // from zero: 7 * 1 / 2 is (7 + 1) / 2 = 4, and -7 * 1 / 2 is (-7 - 1) / 2 = -4.
    long long half = (denominator > 0 ? denominator : -denominator) / 2;
    long long q = ((p >= 0) == (denominator > 0)) ? (p + (p >= 0 ? half : -half)) / denominator
                                                  : (p + (p >= 0 ? half : -half)) / denominator;
    return static_cast<int>(q);
}

namespace desktop {

Display::~Display() = default;

namespace {
Display* g_display = nullptr;
}

// Only the pointer is stored, so the caller keeps ownership and must keep the display alive until
// another, or null, is set. Reset leaves it installed.
void SetDisplay(Display* display) {
    g_display = display;
}
Display* CurrentDisplay() {
    return g_display;
}

void Reset(int width, int height) {
    EnsureDesktop();
    DestroyAllWindows();
    ResetTimers();
    ResetInput();
    Desktop& d = TheDesktop();
    // Cleared after the windows are gone, so messages posted while they were being destroyed are
    // dropped too.
    d.queue.clear();
    d.now = 0;
    d.quitPosted = false;
    d.cursor = nullptr;
    BuildRoot(std::max(1, width), std::max(1, height));
    ResetGdi();
}

SIZE Size() {
    const Desktop& d = TheDesktop();
    return SIZE{d.canvas.width, d.canvas.height};
}

// Reads see what a snapshot would: windows whose painting was deferred are painted first.
COLORREF ScreenPixel(int x, int y) {
    UpdateAll();
    return LiveCanvas().get(x, y);
}

// The pointer leads into the canvas's own buffer, so fetch it again after a Reset or Resize, which
// replace the canvas.
const BYTE* CanvasPixels() {
    UpdateAll();
    return LiveCanvas().pixels.data();
}

DWORD Now() {
    return TheDesktop().now;
}

std::vector<RECT> TakeDirtyRects() {
    UpdateAll();
    std::vector<RECT> rects;
    // Swapping with an empty list hands over the rectangles and starts a new record in one step.
    rects.swap(TheDesktop().canvas.dirty);
    return rects;
}

bool CanvasPixelsMade() {
    return TheDesktop().canvas.hasPixels();
}

bool QuitPosted() {
    return TheDesktop().quitPosted;
}

void Resize(int width, int height) {
    Desktop& d = TheDesktop();
    width = std::max(1, width);
    height = std::max(1, height);
    // Compared after clamping to at least 1, so an unchanged size keeps the canvas, its pixels and
    // its dirty list.
    if (width == d.canvas.width && height == d.canvas.height)
        return;
    NewCanvas(d, width, height);
    d.root->rect = RECT{0, 0, width, height};
    InvalidateWindow(d.root.get(), nullptr, true, false, false);
    // Everything is drawn again on the new canvas.
    for (Window* top : d.root->children)
        if (top->style & WS_VISIBLE)
            InvalidateWindow(top, nullptr, true, true, true);
}

}  // namespace desktop
