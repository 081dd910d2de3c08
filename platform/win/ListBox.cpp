// The list box class, single selection: a column of texts with a scroll bar, chosen by click,
// double click or the arrow keys, notifying its parent when LBS_NOTIFY asks for it.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/win/WinGdi.h"
#include "platform/win/detail/Controls.h"
#include "platform/win/detail/Core.h"
#include "platform/win/detail/Gdi.h"

using namespace winsys;

namespace {

// Runs a list box out of one state record per window: the texts, the selected index (-1 for none)
// and the index of the first line shown. Proc takes the messages and works on that record. User
// input goes through UserSelect, which clamps, scrolls into view and notifies the parent, while
// LB_ messages from the program change the record without notifying. Changes only invalidate the
// window, and Paint later draws from the record.
struct ListState : WindowExtra {
    std::vector<std::string> items;
    int selected = -1;
    int top = 0;
};

ListState* StateOf(HWND hwnd) {
    return ControlState<ListState>(hwnd);
}

// Falls back to the system font when the window has no font or its handle leads to none. With the
// 2 extra pixels, a font 13 high gives lines of 15.
int LineHeight(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    auto o = w && w->font ? ObjectFromHandle(w->font) : nullptr;
    return (o && o->font ? o->font : SystemFont())->height() + 2;
}

// Counts whole lines only: a client height of 100 with lines of 15 gives 6. The floor of 1 keeps
// page steps from being zero in a very low window.
int VisibleLines(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, static_cast<int>(r.bottom) / LineHeight(hwnd));
}

void UpdateScrollBar(HWND hwnd) {
    ListState* s = StateOf(hwnd);
    // The range ends at the last index and the page is the visible line count, so the bar's
    // furthest position agrees with the limit in ScrollTo: 20 items with 6 visible give 19 - 6 + 1
    // = 14, and 20 - 6 = 14.
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(0, static_cast<int>(s->items.size()) - 1),
                  static_cast<UINT>(VisibleLines(hwnd)),
                  s->top,
                  0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    // A list that fits keeps its bar but has both arrows disabled.
    const bool scrolls = static_cast<int>(s->items.size()) > VisibleLines(hwnd);
    EnableScrollBar(hwnd, SB_VERT, scrolls ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

// Takes any top, so callers may add or subtract lines without checking ends. A request that clamps
// to the present top does nothing, which saves a repaint.
void ScrollTo(HWND hwnd, int top) {
    ListState* s = StateOf(hwnd);
    const int most = std::max(0, static_cast<int>(s->items.size()) - VisibleLines(hwnd));
    top = std::clamp(top, 0, most);
    if (top == s->top)
        return;
    s->top = top;
    UpdateScrollBar(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls by the least that brings the selection into view. With top 0, 6 visible lines and entry
// 8 selected, the new top is 8 - 6 + 1 = 3, which puts entry 8 on the last whole line.
void ShowSelected(HWND hwnd) {
    ListState* s = StateOf(hwnd);
    if (s->selected < 0)
        return;
    if (s->selected < s->top)
        ScrollTo(hwnd, s->selected);
    else if (s->selected >= s->top + VisibleLines(hwnd))
        ScrollTo(hwnd, s->selected - VisibleLines(hwnd) + 1);
}

void Notify(HWND hwnd, WORD code) {
    Window* w = FromHandle(hwnd);
    if (!w || !(w->style & LBS_NOTIFY))
        return;
    // The control id travels in the low word and the notification code in the high word. The send
    // is synchronous, so the parent's handler has finished when this returns.
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

// A selection the user made: shown, and told to the parent.
void UserSelect(HWND hwnd, int index) {
    ListState* s = StateOf(hwnd);
    // An empty list must leave here, since the clamp below would get an upper bound of -1.
    if (s->items.empty())
        return;
    index = std::clamp(index, 0, static_cast<int>(s->items.size()) - 1);
    // Choosing the entry already selected neither repaints nor notifies.
    if (index == s->selected)
        return;
    s->selected = index;
    ShowSelected(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    // Comes last, so that a parent asking for the selection from its handler gets the new one.
    Notify(hwnd, LBN_SELCHANGE);
}

int EntryAt(HWND hwnd, int y) {
    ListState* s = StateOf(hwnd);
    // With top 3 and lines of 15, y = 40 gives 3 + 2 = 5. Division rounds toward zero, so a small
    // negative y would land on the top line; the test of y below rules that out.
    const int i = s->top + y / LineHeight(hwnd);
    return y >= 0 && i < static_cast<int>(s->items.size()) ? i : -1;
}

void Paint(HWND hwnd) {
    ListState* s = StateOf(hwnd);
    Window* w = FromHandle(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    // Fills the whole client area, because WM_ERASEBKGND leaves the background to this method.
    FillRect(dc, &r, GetSysColorBrush(IsEnabledChain(w) ? COLOR_WINDOW : COLOR_BTNFACE));
    HGDIOBJ old = w->font ? SelectObject(dc, w->font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    const int line = LineHeight(hwnd);
    const bool focused = GetFocus() == hwnd;
    // Goes on until the client height is used up, so a partly visible last line is drawn although
    // VisibleLines does not count it.
    for (int i = s->top, y = 0; i < static_cast<int>(s->items.size()) && y < r.bottom;
         ++i, y += line) {
        RECT item{0, y, r.right, y + line};
        const bool hot = i == s->selected;
        // Without the focus the selection stays visible in the button colour, with ordinary text.
        if (hot)
            FillRect(dc, &item, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        SetTextColor(dc, SysColor(hot && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // A copy takes the text inset, so the focus rectangle still covers the full row.
        RECT text = item;
        text.left += 2;
        DrawTextA(dc, s->items[i].c_str(), -1, &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (hot && focused)
            DrawFocusRect(dc, &item);
    }
    if (old)
        SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

int Insert(HWND hwnd, const char* text) {
    ListState* s = StateOf(hwnd);
    std::string item = text ? text : "";
    int at = static_cast<int>(s->items.size());
    // A sorted list finds its place without regard to case, after entries that compare equal:
    // "PEAR" added to "apple", "Pear" goes to index 2. The search relies on the entries being in
    // that order already.
    if (FromHandle(hwnd)->style & LBS_SORT) {
        auto it = std::upper_bound(s->items.begin(), s->items.end(), item,
                                   [](const std::string& a, const std::string& b) {
                                       return strcasecmp(a.c_str(), b.c_str()) < 0;
                                   });
        at = static_cast<int>(it - s->items.begin());
    }
    s->items.insert(s->items.begin() + at, item);
    // Keeps the same text selected: with entry 2 selected, an insertion at 1 makes it 3. No
    // selection, -1, is below any index and stays.
    if (s->selected >= at)
        ++s->selected;
    UpdateScrollBar(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    return at;
}

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListState* s = StateOf(hwnd);
    // A window without a state record gets 0 for every message, so the cases below may use s
    // freely.
    if (!s)
        return 0;
    const int count = static_cast<int>(s->items.size());
    switch (message) {
        case WM_CREATE:
            UpdateScrollBar(hwnd);
            return 0;
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        // Asks a dialog to leave the arrow keys and characters to the list.
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The selected row's colours depend on the focus.
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_LBUTTONDOWN: {
            SetFocus(hwnd);
            const int i = EntryAt(hwnd, GET_Y_LPARAM(lParam));
            // A click below the last entry takes the focus but keeps the selection.
            if (i >= 0)
                UserSelect(hwnd, i);
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            if (EntryAt(hwnd, GET_Y_LPARAM(lParam)) >= 0)
                Notify(hwnd, LBN_DBLCLK);
            return 0;
        case WM_KEYDOWN: {
            const int page = VisibleLines(hwnd);
            // With nothing selected, Down gives entry 0, and a page of 6 down gives entry 5; the
            // clamp in UserSelect turns negative results into 0.
            const int at = s->selected < 0 ? -1 : s->selected;
            switch (wParam) {
                case VK_UP:
                    UserSelect(hwnd, at - 1);
                    break;
                case VK_DOWN:
                    UserSelect(hwnd, at + 1);
                    break;
                case VK_PRIOR:
                    UserSelect(hwnd, at - page);
                    break;
                case VK_NEXT:
                    UserSelect(hwnd, at + page);
                    break;
                case VK_HOME:
                    UserSelect(hwnd, 0);
                    break;
                case VK_END:
                    UserSelect(hwnd, count - 1);
                    break;
            }
            return 0;
        }
        case WM_CHAR: {
            // A letter selects the next entry that starts with it.
            const char c = static_cast<char>(std::tolower(static_cast<int>(wParam)));
            // Starts after the selected entry and wraps, so repeated presses walk through the
            // matches: with 5 entries and 3 selected the order is 4, 0, 1, 2, 3. An empty list
            // never enters the loop, so the remainder never divides by zero.
            for (int k = 1; k <= count; ++k) {
                const int i = (std::max(0, s->selected) + k) % count;
                if (!s->items[i].empty() &&
                    std::tolower(static_cast<unsigned char>(s->items[i][0])) == c) {
                    UserSelect(hwnd, i);
                    // The parent may have changed the list during the notification, so the search
                    // must not go on.
                    break;
                }
            }
            return 0;
        }
        case WM_MOUSEWHEEL:
            ScrollTo(hwnd, s->top + (GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -3 : 3));
            return 0;
        case WM_VSCROLL: {
            const int page = VisibleLines(hwnd);
            switch (LOWORD(wParam)) {
                case SB_LINEUP:
                    ScrollTo(hwnd, s->top - 1);
                    break;
                case SB_LINEDOWN:
                    ScrollTo(hwnd, s->top + 1);
                    break;
                case SB_PAGEUP:
                    ScrollTo(hwnd, s->top - page);
                    break;
                case SB_PAGEDOWN:
                    ScrollTo(hwnd, s->top + page);
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    ScrollTo(hwnd, static_cast<SHORT>(HIWORD(wParam)));
                    break;
            }
            return 0;
        }
        case WM_SIZE:
            // The page size and the need to scroll both follow from the client height.
            UpdateScrollBar(hwnd);
            return 0;
        case LB_ADDSTRING:
            return Insert(hwnd, reinterpret_cast<const char*>(lParam));
        case LB_RESETCONTENT:
            s->items.clear();
            s->selected = -1;
            s->top = 0;
            UpdateScrollBar(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case LB_GETCOUNT:
            return count;
        case LB_GETCURSEL:
            return s->selected;
        case LB_SETCURSEL:
            // -1 is accepted and clears the selection; the value then returned equals LB_ERR.
            if (static_cast<int>(wParam) >= count || static_cast<int>(wParam) < -1)
                return LB_ERR;
            s->selected = static_cast<int>(wParam);
            ShowSelected(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            return s->selected;
        case LB_GETTOPINDEX:
            return s->top;
        case LB_SETTOPINDEX:
            ScrollTo(hwnd, static_cast<int>(wParam));
            return 0;
        case LB_GETTEXTLEN:
            return static_cast<int>(wParam) < count ? static_cast<LRESULT>(s->items[wParam].size())
                                                    : LB_ERR;
        case LB_GETTEXT: {
            if (static_cast<int>(wParam) >= count || !lParam)
                return LB_ERR;
            const std::string& t = s->items[wParam];
            // The caller's buffer must have room for the text and its closing zero; the length
            // returned leaves the zero out.
            std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
            return static_cast<LRESULT>(t.size());
        }
        case LB_FINDSTRINGEXACT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            // Compares whole texts without regard to case and returns the first match; a null text
            // matches nothing.
            for (int i = 0; text && i < count; ++i)
                if (strcasecmp(s->items[i].c_str(), text) == 0)
                    return i;
            return LB_ERR;
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

namespace winsys {
WNDPROC ListBoxProc() {
    return Proc;
}
}  // namespace winsys
