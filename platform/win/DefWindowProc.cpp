// What a window does with a message it does not handle itself.
#include <algorithm>
#include <cstring>

#include "platform/win/WinGdi.h"
#include "platform/win/detail/Core.h"

using namespace winsys;

// Each message has its own kind of result, so a case must return what its sender expects: TRUE for
// WM_NCCREATE, a length for WM_GETTEXT, 0 or 1 for WM_ERASEBKGND. An unknown handle and a message
// without a case both give 0.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    switch (message) {
        case WM_NCCREATE:
            return TRUE;
        case WM_MOUSEACTIVATE:
            return MA_ACTIVATE;
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            w->text = text ? text : "";
            // WS_CAPTION is made of two style bits, so the whole mask is compared; a window with
            // only a border has one of them and must not count as having a caption.
            if ((w->style & WS_CAPTION) == WS_CAPTION)
                w->frameDirty = true;
            return TRUE;
        }
        case WM_GETTEXT: {
            char* buffer = reinterpret_cast<char*>(lParam);
            const int size = static_cast<int>(wParam);
            if (!buffer || size <= 0)
                return 0;
            // The size includes the terminator. With size 5 and the text "Window", min(4, 6)
            // copies 4 characters, the 0 goes to buffer[4] and 4 is returned; size 1 yields an
            // empty string and 0.
            const int n = std::min<int>(size - 1, static_cast<int>(w->text.size()));
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_SETFONT:
            w->font = reinterpret_cast<HFONT>(wParam);
            if (lParam)
                InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(w->font);
        case WM_ERASEBKGND: {
            HBRUSH brush = w->cls ? w->cls->background : nullptr;
            if (!brush)
                return 0;
            RECT r = ClientRectOf(w);
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_NCPAINT:
            DrawNonClient(w);
            return 0;
        case WM_NCHITTEST:
            return NonClientHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && w->cls && w->cls->cursor) {
                SetCursor(w->cls->cursor);
                return TRUE;
            }
            if (LOWORD(lParam) != HTCLIENT) {
                SetCursor(LoadCursorA(nullptr, IDC_ARROW));
                return TRUE;
            }
            return FALSE;
        case WM_MOUSEWHEEL:
            // An unhandled wheel goes up to the parent, as a person would expect the
            // scrollable container to react.
            if ((w->style & WS_CHILD) && w->parent)
                return SendMessageA(w->parent->handle, message, wParam, lParam);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam)) {
                HWND focus = GetFocus();
                // IsDescendant counts the window itself, so focus already on it or inside it stays
                // where it is.
                if (!focus || !IsDescendant(w, FromHandle(focus)))
                    SetFocus(hwnd);
            }
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are reserved, so 0xF063 still matches
            // SC_CLOSE, which is 0xF060. WM_CLOSE is sent instead of destroying the window here,
            // which lets its procedure refuse.
            if ((wParam & 0xFFF0) == SC_CLOSE)
                SendMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
    }
    return 0;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc)
        return 0;
    return proc(hwnd, message, wParam, lParam);
}
