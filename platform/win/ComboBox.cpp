// The combo box class, drop-down list kind: a sorted or unsorted list of texts with one
// selected entry, shown in a closed box with its drop button.
#include <strings.h>
#include <algorithm>
#include <cstring>

#include "platform/win/WinGdi.h"
#include "platform/win/detail/Controls.h"
#include "platform/win/detail/Core.h"
#include "platform/win/detail/Gdi.h"

using namespace winsys;

namespace {

// Keeps a list of texts with one chosen entry and drives two windows from it: the closed box, run
// by Proc, and a popup list, run by ListProc, that exists while the box is dropped. Both share the
// box's ComboState; the popup reaches it through the box's handle in its user data. OpenList
// creates the popup and gives it the mouse capture while the focus stays with the box, so mouse
// input goes to ListProc and keys to Proc. CloseList undoes this, and a choice by the user goes
// through UserSelect, which tells the parent.
struct ComboState : WindowExtra {
    std::vector<std::string> items;
    // An index into items, or -1 for no selection; insertions and deletions shift it so that it
    // stays on the same text.
    int selected = -1;
    // The height given at creation. It covers the closed box as well, so OpenList subtracts the
    // box to find the room for lines.
    int droppedHeight = 0;
    bool sorted = false;
    HWND list = nullptr;  // the dropped list while it is open
    int hot = -1;         // the entry under the pointer in the dropped list
    int top = 0;          // the first entry the dropped list shows
};

ComboState* StateOf(HWND hwnd) {
    return ControlState<ComboState>(hwnd);
}

// UpdateWindow paints at once, so the box already shows the new state when a caller goes on to
// notify the parent.
void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

// The closed box is as high as one line of its font plus its frame. The window system fits it
// when its geometry is first needed, so a dialog that is never painted or measured opens no
// font face for it.
void FitHeight(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    auto o = w->font ? ObjectFromHandle(w->font) : nullptr;
    // Without a font of its own the box is measured with the system font. A font 16 high gives a
    // box 24 high; the width stays as it was.
    const int line = (o && o->font ? o->font : SystemFont())->height();
    RECT r = w->rect;
    SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, line + 8,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Paint(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    ComboState* s = StateOf(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    const bool enabled = IsEnabledChain(w);
    // BF_ADJUST shrinks r to the inside of the edge, so the fill, the button and the text below
    // stay off the frame.
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &r, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    const int button = GetSystemMetrics(SM_CXVSCROLL);
    RECT drop{r.right - button, r.top, r.right, r.bottom};
    DrawFrameControl(dc, &drop, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (enabled ? 0 : DFCS_INACTIVE));
    RECT text{r.left + 1, r.top + 1, drop.left - 1, r.bottom - 1};
    const bool focused = GetFocus() == hwnd;
    if (focused && enabled)
        FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
    if (s->selected >= 0 && s->selected < static_cast<int>(s->items.size())) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, SysColor(!enabled  ? COLOR_GRAYTEXT
                                  : focused ? COLOR_HIGHLIGHTTEXT
                                            : COLOR_WINDOWTEXT));
        RECT t = text;
        t.left += 2;
        DrawTextA(dc, s->items[s->selected].c_str(), -1, &t,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (focused && enabled)
        DrawFocusRect(dc, &text);
    EndPaint(hwnd, &ps);
}

constexpr const char* kListClass = "ComboLBox";

// The height of one row in the dropped list. Painting, hit testing and scrolling all use it, so
// that a row is found where it was drawn.
int LineHeight(HWND combo) {
    Window* w = FromHandle(combo);
    auto o = w && w->font ? ObjectFromHandle(w->font) : nullptr;
    return (o && o->font ? o->font : SystemFont())->height() + 2;
}

// OpenList stores the combo's handle after the popup is created; messages that arrive before then
// find none and get default processing.
HWND OwnerComboOf(HWND list) {
    return reinterpret_cast<HWND>(GetWindowLongPtrA(list, GWLP_USERDATA));
}

// Whole rows that fit the open list; a partly shown row does not count. The list must be open. At
// least 1, so that paging always moves and the scroll limits stay sensible.
int VisibleLines(HWND combo) {
    RECT r;
    GetClientRect(StateOf(combo)->list, &r);
    return std::max(1, static_cast<int>(r.bottom) / LineHeight(combo));
}

void UserSelect(HWND hwnd, int index);

// Does nothing when no list is open, so callers need not check. With choose, the highlighted entry
// becomes the selection; the parent then gets CBN_SELCHANGE before CBN_CLOSEUP.
void CloseList(HWND combo, bool choose) {
    ComboState* s = StateOf(combo);
    if (!s || !s->list)
        return;
    HWND list = s->list;
    // Cleared before the capture is released: that sends WM_CAPTURECHANGED to the list, whose
    // handler would otherwise call CloseList again for the same window.
    s->list = nullptr;
    if (GetCapture() == list)
        ReleaseCapture();
    DestroyWindow(list);
    // The choice is reported when the list is already gone. Choosing the entry that was selected
    // before sends no CBN_SELCHANGE.
    if (choose && s->hot >= 0 && s->hot != s->selected)
        UserSelect(combo, s->hot);
    if (HWND parent = GetParent(combo))
        SendMessageA(parent, WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(combo)), CBN_CLOSEUP),
                     reinterpret_cast<LPARAM>(combo));
}

void OpenList(HWND combo) {
    ComboState* s = StateOf(combo);
    // An empty box neither opens nor sends CBN_DROPDOWN.
    if (s->list || s->items.empty())
        return;
    // Sent before the entries are counted, so the size of the list takes in changes the parent
    // makes while handling it.
    if (HWND parent = GetParent(combo))
        SendMessageA(parent, WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(combo)), CBN_DROPDOWN),
                     reinterpret_cast<LPARAM>(combo));
    RECT r;
    GetWindowRect(combo, &r);
    const int line = LineHeight(combo);
    // Room for at least one line, however small the creation height. With a dropped height of 120,
    // a box of 24 and lines of 18, room is 96: ten entries need 180, so the list scrolls and shows
    // 96 / 18 = 5 lines.
    const int room = std::max(line, s->droppedHeight - static_cast<int>(r.bottom - r.top));
    const int count = static_cast<int>(s->items.size());
    const bool scroll = count * line > room;
    const int height = (scroll ? room / line : count) * line + 2;
    s->hot = s->selected;
    // Starts at the selected entry, but no further down than leaves the list full: with 10 entries
    // and 5 lines, entry 8 selected gives top 5, entry 2 gives top 2.
    s->top = scroll && s->selected >= 0 ? std::min(s->selected, count - room / line) : 0;
    s->top = std::max(0, s->top);
    // A popup rather than a child of the box, so it can extend beyond the box and its parent.
    s->list = CreateWindowExA(
        WS_EX_TOOLWINDOW, kListClass, "", WS_POPUP | WS_BORDER | (scroll ? WS_VSCROLL : 0), r.left,
        r.bottom, r.right - r.left, height, GetAncestorTopLevel(combo), nullptr, nullptr, nullptr);
    SetWindowLongPtrA(s->list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(combo));
    if (scroll)
        SetScrollRange(s->list, SB_VERT, 0, count - height / line, FALSE);
    SetScrollPos(s->list, SB_VERT, s->top, FALSE);
    // Shown without activation, and then given the capture, so that a press outside the list also
    // reaches ListProc and can close it.
    ShowWindow(s->list, SW_SHOWNA);
    SetCapture(s->list);
}

// Takes y in client coordinates and returns -1 below the last entry. The test for y < 0 is needed
// because division rounds toward zero: -5 / 18 is 0 and would hit the top row. With top 3 and
// lines of 18, y 40 is entry 5.
int EntryAt(HWND list, int y) {
    HWND combo = OwnerComboOf(list);
    ComboState* s = StateOf(combo);
    const int i = s->top + y / LineHeight(combo);
    return (y < 0 || i >= static_cast<int>(s->items.size())) ? -1 : i;
}

void ScrollListTo(HWND list, int top) {
    HWND combo = OwnerComboOf(list);
    ComboState* s = StateOf(combo);
    const int count = static_cast<int>(s->items.size());
    // Callers may pass a top outside the range, as paging does near the ends. With 10 entries and
    // 5 visible lines the result is held between 0 and 5.
    s->top = std::clamp(top, 0, std::max(0, count - VisibleLines(combo)));
    SetScrollPos(list, SB_VERT, s->top, TRUE);
    InvalidateRect(list, nullptr, TRUE);
}

LRESULT ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND combo = OwnerComboOf(list);
    ComboState* s = combo ? StateOf(combo) : nullptr;
    if (!s)
        return DefWindowProcA(list, message, wParam, lParam);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(list, &ps);
            RECT r;
            GetClientRect(list, &r);
            FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
            // The list draws with the combo's font, the one LineHeight measures.
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(combo, WM_GETFONT, 0, 0)));
            SetBkMode(dc, TRANSPARENT);
            const int line = LineHeight(combo);
            // Goes on while a row starts inside the client area, so a last row that fits only in
            // part is drawn too.
            for (int i = s->top, y = 0; i < static_cast<int>(s->items.size()) && y < r.bottom;
                 ++i, y += line) {
                RECT item{0, y, r.right, y + line};
                const bool hot = i == s->hot;
                if (hot)
                    FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(dc, SysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
                item.left += 2;
                DrawTextA(dc, s->items[i].c_str(), -1, &item,
                          DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            }
            EndPaint(list, &ps);
            return 0;
        }
        case WM_MOUSEMOVE: {
            RECT r;
            GetClientRect(list, &r);
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (PtInRect(&r, p)) {
                const int i = EntryAt(list, p.y);
                // Repaints when the highlight changes, not on every move. Over the empty space
                // below the entries the old highlight stays.
                if (i >= 0 && i != s->hot) {
                    s->hot = i;
                    InvalidateRect(list, nullptr, TRUE);
                }
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            // With the capture, a press anywhere comes here: on the list's scroll bar it
            // pages, outside the list it closes it.
            RECT client, window;
            GetClientRect(list, &client);
            GetWindowRect(list, &window);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            POINT screen = p;
            ClientToScreen(list, &screen);
            // A press on an entry does nothing yet; the choice is made on release, so the user can
            // still drag to another entry.
            if (PtInRect(&client, p))
                return 0;
            if (PtInRect(&window, screen)) {
                const int page = VisibleLines(combo);
                // The upper half of the list's height pages up, the lower half down.
                ScrollListTo(list, s->top + (p.y < client.bottom / 2 ? -page : page));
                return 0;
            }
            CloseList(combo, false);
            return 0;
        }
        case WM_LBUTTONUP: {
            RECT client;
            GetClientRect(list, &client);
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // A release outside the list is ignored. This also keeps the list open when the button
            // that opened it is released over the box, since the list already has the capture by
            // then.
            if (PtInRect(&client, p)) {
                // Below the last entry this is -1, and CloseList then closes without changing the
                // selection.
                s->hot = EntryAt(list, p.y);
                CloseList(combo, true);
            }
            return 0;
        }
        // A click must not activate the list: the box would lose the focus, and its WM_KILLFOCUS
        // closes the list.
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_MOUSEWHEEL:
            // Three lines for each message, whatever the size of the turn; a positive delta
            // scrolls up.
            ScrollListTo(list, s->top + (GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -3 : 3));
            return 0;
        case WM_CAPTURECHANGED:
            // Another window took the mouse, so the list could no longer see a press outside it.
            // During CloseList s->list is already null and this does nothing.
            if (reinterpret_cast<HWND>(lParam) != list && s->list == list)
                CloseList(combo, false);
            return 0;
    }
    return DefWindowProcA(list, message, wParam, lParam);
}

// Returns the index the text ended up at. Null text is stored as an empty entry.
int Insert(ComboState* s, int at, const char* text) {
    std::string item = text ? text : "";
    if (s->sorted) {
        // A sorted box ignores the index asked for. The order disregards case, and equal texts go
        // after those already there: "beta" added to "alpha", "Beta" gets index 2. The search
        // relies on items being in this order, which holds because entries are added nowhere else.
        auto it = std::upper_bound(s->items.begin(), s->items.end(), item,
                                   [](const std::string& a, const std::string& b) {
                                       return strcasecmp(a.c_str(), b.c_str()) < 0;
                                   });
        at = static_cast<int>(it - s->items.begin());
    } else if (at < 0 || at > static_cast<int>(s->items.size())) {
        at = static_cast<int>(s->items.size());
    }
    s->items.insert(s->items.begin() + at, item);
    // Keeps the selection on its text: with entry 2 selected, an insertion at 1 makes it 3. No
    // selection (-1) is below any at and stays.
    if (s->selected >= at)
        ++s->selected;
    return at;
}

// Selection as the user makes it: the parent is told with CBN_SELCHANGE, after the new index is
// stored, so its handler can already query it. An index out of range is ignored.
void UserSelect(HWND hwnd, int index) {
    ComboState* s = StateOf(hwnd);
    if (index < 0 || index >= static_cast<int>(s->items.size()))
        return;
    s->selected = index;
    Redraw(hwnd);
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(hwnd));
}

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ComboState* s = StateOf(hwnd);
    Window* w = FromHandle(hwnd);
    if (!s || !w)
        return 0;
    const int count = static_cast<int>(s->items.size());
    switch (message) {
        case WM_CREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
            s->droppedHeight = cs ? cs->cy : 0;
            s->sorted = (w->style & CBS_SORT) != 0;
            // The scroll bar belongs to the dropped list, not to the closed box.
            w->style &= ~WS_VSCROLL;
            // The height is fitted later, when first needed; the height from creation lives on in
            // droppedHeight.
            w->pendingSize = FitHeight;
            return 0;
        }
        case WM_SETFONT:
            // The default processing comes first, since FitHeight reads the font from the window.
            DefWindowProcA(hwnd, message, wParam, lParam);
            w->pendingSize = FitHeight;
            return 0;
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            // Paint covers the whole client area itself, so erasing first would only add flicker.
            return 1;
        case WM_GETDLGCODE:
            // While the list is down, Enter and Escape belong to it.
            return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->list ? DLGC_WANTALLKEYS : 0);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetFocus(hwnd);
            if (s->list)
                CloseList(hwnd, false);
            else
                OpenList(hwnd);
            return 0;
        case WM_KEYDOWN:
            if (s->list) {
                // Either key clears s->list through CloseList, so the arrow test below, which
                // checks it again, is skipped.
                if (wParam == VK_RETURN)
                    CloseList(hwnd, true);
                if (wParam == VK_ESCAPE)
                    CloseList(hwnd, false);
                if (s->list && ((wParam == VK_DOWN && s->hot + 1 < count) ||
                                (wParam == VK_UP && s->hot > 0))) {
                    s->hot += wParam == VK_DOWN ? 1 : -1;
                    const int lines = VisibleLines(hwnd);
                    // Scrolls just far enough to show the highlight: with 5 lines from top 0,
                    // moving to entry 5 makes top 1.
                    if (s->hot < s->top)
                        ScrollListTo(s->list, s->hot);
                    if (s->hot >= s->top + lines)
                        ScrollListTo(s->list, s->hot - lines + 1);
                    InvalidateRect(s->list, nullptr, TRUE);
                }
                return 0;
            }
            // With the list closed, the arrows change the selection directly and notify the parent
            // at each step. From no selection, Down picks entry 0.
            if (wParam == VK_DOWN && s->selected + 1 < count)
                UserSelect(hwnd, s->selected + 1);
            if (wParam == VK_UP && s->selected > 0)
                UserSelect(hwnd, s->selected - 1);
            return 0;
        case WM_KILLFOCUS:
            CloseList(hwnd, false);
            Redraw(hwnd);
            return 0;
        case WM_DESTROY:
            // The popup is not a child of the box, so it would not be destroyed along with it.
            CloseList(hwnd, false);
            return 0;
        case WM_SETFOCUS:
        case WM_ENABLE:
            Redraw(hwnd);
            return 0;
        case kUserSelect:
            UserSelect(hwnd, static_cast<int>(wParam));
            return 0;
        case CB_ADDSTRING:
            // The index -1 means append, unless the box is sorted.
            return Insert(s, -1, reinterpret_cast<const char*>(lParam));
        case CB_INSERTSTRING:
            return Insert(s, static_cast<int>(static_cast<LONG_PTR>(wParam)),
                          reinterpret_cast<const char*>(lParam));
        case CB_DELETESTRING: {
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= count)
                return CB_ERR;
            s->items.erase(s->items.begin() + i);
            // Deleting the selected entry leaves no selection; deleting one before it moves the
            // index down, so 3 becomes 2 when entry 1 goes.
            if (s->selected == i)
                s->selected = -1;
            if (s->selected > i)
                --s->selected;
            Redraw(hwnd);
            // The number left: count was taken before the deletion.
            return count - 1;
        }
        case CB_GETCOUNT:
            return count;
        case CB_GETCURSEL:
            return s->selected;
        case CB_SETCURSEL: {
            const int i = static_cast<int>(static_cast<LONG_PTR>(wParam));
            // Any index out of range, such as -1, clears the selection and returns CB_ERR. Unlike
            // UserSelect, this sends the parent no notification.
            s->selected = (i >= 0 && i < count) ? i : -1;
            Redraw(hwnd);
            return s->selected >= 0 ? s->selected : CB_ERR;
        }
        case CB_GETLBTEXT: {
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= count || !lParam)
                return CB_ERR;
            // The message carries no buffer size: the caller must provide room for the length
            // CB_GETLBTEXTLEN reports plus the terminating zero.
            std::strcpy(reinterpret_cast<char*>(lParam), s->items[i].c_str());
            return static_cast<LRESULT>(s->items[i].size());
        }
        case CB_GETLBTEXTLEN: {
            const int i = static_cast<int>(wParam);
            return (i < 0 || i >= count) ? CB_ERR : static_cast<LRESULT>(s->items[i].size());
        }
        case CB_RESETCONTENT:
            s->items.clear();
            s->selected = -1;
            Redraw(hwnd);
            return 0;
        case CB_FINDSTRINGEXACT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            if (!text)
                return CB_ERR;
            // Compares whole texts without regard to case, always from the first entry; among
            // duplicates the lowest index is returned.
            for (int i = 0; i < count; ++i)
                if (strcasecmp(s->items[i].c_str(), text) == 0)
                    return i;
            return CB_ERR;
        }
        case CB_SHOWDROPDOWN:
            if (wParam)
                OpenList(hwnd);
            else
                CloseList(hwnd, false);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return s->list ? TRUE : FALSE;
        case WM_GETTEXT: {
            char* buffer = reinterpret_cast<char*>(lParam);
            const int size = static_cast<int>(wParam);
            if (!buffer || size <= 0)
                return 0;
            std::string t = s->selected >= 0 ? s->items[s->selected] : "";
            // The size includes the terminating zero, so a buffer of 5 gets "Hell" from "Hello"
            // and 4 is returned. No selection gives an empty text.
            const int n = std::min<int>(size - 1, static_cast<int>(t.size()));
            std::memcpy(buffer, t.data(), n);
            buffer[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH:
            return s->selected >= 0 ? static_cast<LRESULT>(s->items[s->selected].size()) : 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

namespace winsys {
// Proc is local to this file; code outside it obtains the closed box's procedure here.
WNDPROC ComboProc() {
    return Proc;
}
// Likewise for the dropped list, which has a window class of its own.
WNDPROC ComboListProc() {
    return ListProc;
}
}  // namespace winsys
