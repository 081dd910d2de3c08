// The static class: text and plain pictures (frames and filled rectangles).
#include "platform/win/WinGdi.h"
#include "platform/win/detail/Controls.h"
#include "platform/win/detail/Core.h"

using namespace winsys;

namespace {

// The low five style bits select one type by value, so they are compared as a number and not
// tested bit by bit; flags such as SS_NOTIFY lie above them.
constexpr DWORD kTypeMask = 0x1F;
constexpr DWORD kBlackRect = 0x04, kGrayRect = 0x05, kBlackFrame = 0x07, kGrayFrame = 0x08,
                kEtchedFrame = 0x12;

void Paint(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    const DWORD type = w->style & kTypeMask;
    switch (type) {
        case kBlackRect:
            FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            break;
        case kGrayRect:
            FillRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
            break;
        case kBlackFrame:
            FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            break;
        case kGrayFrame:
            FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
            break;
        case kEtchedFrame:
            DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
            break;
        // Every type without a case of its own is drawn as text, left-aligned unless it is
        // SS_CENTER or SS_RIGHT. The face colour is filled first because WM_ERASEBKGND draws
        // nothing.
        default: {
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            SetBkMode(dc, TRANSPARENT);
            // The enabled state is read at paint time, so a change shows only after a repaint;
            // that is why WM_ENABLE invalidates the window.
            const bool enabled = IsEnabledChain(w);
            SetTextColor(dc, SysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            UINT format = DT_WORDBREAK | DT_TOP;
            if (type == SS_CENTER)
                format |= DT_CENTER;
            if (type == SS_RIGHT)
                format |= DT_RIGHT;
            // DT_NOPREFIX is not given, so "&" in the text underlines the next character instead
            // of being shown.
            DrawTextA(dc, w->text.c_str(), -1, &r, format);
        }
    }
    EndPaint(hwnd, &ps);
}

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased without drawing. Text and filled rectangles cover
            // the whole client area in Paint; frames draw their border and leave the inside as it
            // was.
            return 1;
        case WM_NCHITTEST:
            // Without SS_NOTIFY the control lets the mouse through, so clicks on a label go to the
            // window beneath it.
            return (GetWindowLongPtrA(hwnd, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_SETTEXT: {
            // The default procedure stores the new text first; the repaint requested next then
            // draws it.
            LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

namespace winsys {
WNDPROC StaticProc() {
    return Proc;
}
}  // namespace winsys
