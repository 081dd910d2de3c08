// The single-line edit class: typing with the digits-only and read-only rules, selection,
// caret, and automatic horizontal scrolling.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/win/Desktop.h"
#include "platform/win/WinGdi.h"
#include "platform/win/detail/Controls.h"
#include "platform/win/detail/Core.h"
#include "platform/win/detail/Font.h"
#include "platform/win/detail/Gdi.h"

using namespace winsys;

namespace {

struct EditState : WindowExtra {
    int anchor = 0;  // the selection runs from anchor to caret
    int caret = 0;
    int scroll = 0;  // pixels of text left of the visible area, once the pending carets are in
    // Carets brought into view since the scroll was last worked out, in order, each with the
    // visible width of its time; the text before each is still the window's text. Measuring
    // waits until the scroll is needed, so text typed into a box nobody sees opens no face.
    struct PendingCaret {
        int caret;
        int visible;
    };
    std::vector<PendingCaret> pendingCarets;
    // The most bytes the text may hold, as compared with the string's size.
    int limit = 30000;
    bool caretHidden = false;  // the off phase of the blink
};

// On the real clock the caret blinks; headless it stays on, so that snapshots do not depend
// on when they are taken.
constexpr UINT_PTR kBlinkTimer = 0x7CA7;
// One phase of the blink; a full on and off cycle takes twice this.
constexpr UINT kBlinkMs = 530;

// Typing, clicking and focus show the caret at once and start its blink again.
void RestartBlink(HWND hwnd, EditState* s) {
    s->caretHidden = false;
    // Setting a timer with an id already in use replaces it, so the interval starts afresh.
    // Without focus no timer is needed, as Paint draws no caret then.
    if (desktop::RealClockInUse() && GetFocus() == hwnd)
        SetTimer(hwnd, kBlinkTimer, kBlinkMs, nullptr);
}

EditState* StateOf(HWND hwnd) {
    return ControlState<EditState>(hwnd);
}

std::shared_ptr<Font> FontFor(Window* w) {
    // A window without a font, or whose handle does not lead to one, falls back to the system
    // font.
    auto o = w->font ? ObjectFromHandle(w->font) : nullptr;
    return o && o->font ? o->font : SystemFont();
}

int TextWidth(Window* w, std::string_view s) {
    return FontFor(w)->width(DecodeText(s));
}

int VisibleWidth(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    // Leaves room for the text's one-pixel left margin, the caret's own column and the clipped
    // right column. In a client area 100 wide this gives 97, so the caret is at most at x = 98,
    // the last column Paint's clip lets through.
    return std::max(0, static_cast<int>(r.right) - 3);
}

void ScrollCaretIntoView(HWND hwnd) {
    EditState* s = StateOf(hwnd);
    s->pendingCarets.push_back({s->caret, VisibleWidth(hwnd)});
}

// Scrolls to each pending caret in turn, as if each had been brought into view at once.
void WorkOutScroll(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    EditState* s = StateOf(hwnd);
    for (const EditState::PendingCaret& p : s->pendingCarets) {
        const int caretX = TextWidth(w, std::string_view(w->text).substr(0, p.caret));
        if (caretX - s->scroll > p.visible)
            s->scroll = caretX - p.visible;
        if (caretX < s->scroll)
            s->scroll = caretX;
        if (s->scroll < 0)
            s->scroll = 0;
    }
    s->pendingCarets.clear();
}

// Before the text changes at position at, the carets beyond it are measured while the text they
// were brought into view in is still there.
void KeepPrefixesOfPendingCarets(HWND hwnd, int at) {
    EditState* s = StateOf(hwnd);
    for (const EditState::PendingCaret& p : s->pendingCarets)
        if (p.caret > at) {
            WorkOutScroll(hwnd);
            return;
        }
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

void NotifyChange(HWND hwnd) {
    // The parent handles this before the call returns and may change the control, so callers leave
    // straight after it without using their window or state pointers.
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), EN_CHANGE),
                     reinterpret_cast<LPARAM>(hwnd));
}

// Replaces the selection by text, as typing does. Returns false when the rules refuse it.
bool ReplaceSelection(HWND hwnd, const std::string& text, bool typed) {
    Window* w = FromHandle(hwnd);
    EditState* s = StateOf(hwnd);
    const int a = std::min(s->anchor, s->caret), b = std::max(s->anchor, s->caret);
    std::string next = w->text.substr(0, a) + text + w->text.substr(b);
    if (static_cast<int>(next.size()) > s->limit)
        return false;
    if (typed && !(w->style & ES_AUTOHSCROLL) && TextWidth(w, next) > VisibleWidth(hwnd))
        return false;
    KeepPrefixesOfPendingCarets(hwnd, a);
    w->text = std::move(next);
    s->anchor = s->caret = a + static_cast<int>(text.size());
    ScrollCaretIntoView(hwnd);
    Redraw(hwnd);
    return true;
}

int CaretFromX(HWND hwnd, int x) {
    Window* w = FromHandle(hwnd);
    EditState* s = StateOf(hwnd);
    WorkOutScroll(hwnd);
    const int target = x - 1 + s->scroll;
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i <= static_cast<int>(w->text.size()); ++i) {
        const int d = std::abs(TextWidth(w, std::string_view(w->text).substr(0, i)) - target);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void Paint(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    EditState* s = StateOf(hwnd);
    WorkOutScroll(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    const bool enabled = IsEnabledChain(w);
    const bool readOnly = (w->style & ES_READONLY) != 0;
    const COLORREF back = enabled && !readOnly ? SysColor(COLOR_WINDOW) : SysColor(COLOR_BTNFACE);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    auto font = FontFor(w);
    const int y = (r.bottom - font->height()) / 2;
    const int x0 = 1 - s->scroll;
    const bool focused = GetFocus() == hwnd;
    const bool showSelection = focused || (w->style & ES_NOHIDESEL);
    const int a = std::min(s->anchor, s->caret), b = std::max(s->anchor, s->caret);
    IntersectClipRect(dc, 1, 0, r.right - 1, r.bottom);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, SysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    TextOutA(dc, x0, y, w->text.c_str(), static_cast<int>(w->text.size()));
    if (showSelection && a < b && enabled) {
        const int sx = x0 + TextWidth(w, std::string_view(w->text).substr(0, a));
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, SysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, SysColor(COLOR_HIGHLIGHTTEXT));
        TextOutA(dc, sx, y, w->text.c_str() + a, b - a);
    }
    if (focused && a == b && !s->caretHidden) {
        const int cx = x0 + TextWidth(w, std::string_view(w->text).substr(0, s->caret));
        RECT caret{cx, y, cx + 1, y + font->height()};
        FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    EndPaint(hwnd, &ps);
}

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    EditState* s = StateOf(hwnd);
    if (!w || !s)
        return 0;
    const int length = static_cast<int>(w->text.size());
    switch (message) {
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_SETTEXT: {
            // Text set by the program is not the user's edit: no EN_CHANGE, so a dialog that
            // writes its values back from an EN_CHANGE handler does not call itself again.
            const char* text = reinterpret_cast<const char*>(lParam);
            w->text = text ? text : "";
            if (static_cast<int>(w->text.size()) > s->limit)
                w->text.resize(s->limit);
            s->anchor = s->caret = 0;
            s->scroll = 0;
            s->pendingCarets.clear();
            Redraw(hwnd);
            return TRUE;
        }
        case WM_CHAR: {
            RestartBlink(hwnd, s);
            const unsigned char c = static_cast<unsigned char>(wParam);
            const bool readOnly = (w->style & ES_READONLY) != 0;
            if (c == 0x01) {  // Ctrl+A
                s->anchor = 0;
                s->caret = length;
                Redraw(hwnd);
                return 0;
            }
            if (c == '\b') {
                if (readOnly) {
                    MessageBeep(0);
                    return 0;
                }
                if (s->anchor == s->caret && s->caret > 0)
                    s->anchor = s->caret - 1;
                if (s->anchor != s->caret && ReplaceSelection(hwnd, "", false))
                    NotifyChange(hwnd);
                return 0;
            }
            if (c < 0x20)
                return 0;
            if (readOnly || ((w->style & ES_NUMBER) && !std::isdigit(c))) {
                MessageBeep(0);
                return 0;
            }
            if (ReplaceSelection(hwnd, std::string(1, static_cast<char>(c)), true))
                NotifyChange(hwnd);
            else
                MessageBeep(0);
            return 0;
        }
        case WM_KEYDOWN:
            RestartBlink(hwnd, s);
            switch (wParam) {
                case VK_LEFT:
                    s->caret = std::max(0, s->caret - 1);
                    break;
                case VK_RIGHT:
                    s->caret = std::min(length, s->caret + 1);
                    break;
                case VK_HOME:
                    s->caret = 0;
                    break;
                case VK_END:
                    s->caret = length;
                    break;
                case VK_DELETE:
                    if (w->style & ES_READONLY)
                        return 0;
                    if (s->anchor == s->caret && s->caret < length)
                        s->anchor = s->caret + 1;
                    if (s->anchor != s->caret && ReplaceSelection(hwnd, "", false))
                        NotifyChange(hwnd);
                    return 0;
                default:
                    return 0;
            }
            s->anchor = s->caret;
            ScrollCaretIntoView(hwnd);
            Redraw(hwnd);
            return 0;
        case WM_TIMER:
            if (wParam == kBlinkTimer) {
                if (GetFocus() != hwnd) {
                    KillTimer(hwnd, kBlinkTimer);
                    s->caretHidden = false;
                } else {
                    s->caretHidden = !s->caretHidden;
                }
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            RestartBlink(hwnd, s);
            s->anchor = s->caret = CaretFromX(hwnd, GET_X_LPARAM(lParam));
            Redraw(hwnd);
            return 0;
        case WM_SETFOCUS:
            RestartBlink(hwnd, s);
            Redraw(hwnd);
            return 0;
        case WM_KILLFOCUS:
            KillTimer(hwnd, kBlinkTimer);
            s->caretHidden = false;
            Redraw(hwnd);
            return 0;
        case WM_ENABLE:
            Redraw(hwnd);
            return 0;
        case EM_SETSEL: {
            int start = static_cast<int>(static_cast<LONG_PTR>(wParam));
            int end = static_cast<int>(lParam);
            if (start == -1) {
                s->anchor = s->caret;
            } else {
                if (end < 0 || end > length)
                    end = length;
                start = std::clamp(start, 0, length);
                s->anchor = start;
                s->caret = end;
            }
            Redraw(hwnd);
            return 0;
        }
        case EM_GETSEL: {
            const DWORD a = static_cast<DWORD>(std::min(s->anchor, s->caret));
            const DWORD b = static_cast<DWORD>(std::max(s->anchor, s->caret));
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = a;
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = b;
            return MAKELONG(static_cast<WORD>(a), static_cast<WORD>(b));
        }
        case EM_SCROLLCARET:
            ScrollCaretIntoView(hwnd);
            Redraw(hwnd);
            return TRUE;
        case EM_REPLACESEL: {
            const char* text = reinterpret_cast<const char*>(lParam);
            if (ReplaceSelection(hwnd, text ? text : "", false))
                NotifyChange(hwnd);
            return 0;
        }
        case WM_SETFONT:
            // The carets so far were brought into view in the old font.
            WorkOutScroll(hwnd);
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case EM_LIMITTEXT:
            s->limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
            return 0;
        case EM_SETREADONLY:
            if (wParam)
                w->style |= ES_READONLY;
            else
                w->style &= ~ES_READONLY;
            Redraw(hwnd);
            return TRUE;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

namespace winsys {
WNDPROC EditProc() {
    return Proc;
}
}  // namespace winsys
