// Menus in use: the bar drawn in its window's frame, the drop-down windows, and the tracking
// that mouse and keys drive while a menu is open. One menu is tracked at a time, as a person
// has one pointer; while it is, input goes to it before any window.
#include <algorithm>

#include "platform/win/Desktop.h"
#include "platform/win/ScriptedUser.h"
#include "platform/win/WinGdi.h"
#include "platform/win/detail/Controls.h"
#include "platform/win/detail/Menu.h"

namespace winsys {

namespace {

// Keeps one shared tracking record: the owner window, the highlighted bar item and the stack of
// open drop-downs. Begin starts it from a press on the bar, a key or TrackPopupMenu; OpenLevel
// adds drop-downs; Choose delivers a command; EndMenuTracking closes everything and resets the
// record. The mouse and key functions return true when the menu took the input, which is so for as
// long as one is tracked. Messages sent on the way run the program's own code, so handles are
// looked up afresh and the state is tested again afterwards.
struct Level {
    HMENU menu = nullptr;
    HWND window = nullptr;
    int selected = -1;
};

// Each level after the first is a submenu of the one before it. A barItem of -1 means that no bar
// item is highlighted, as in a popup.
struct Tracking {
    bool active = false;
    HWND owner = nullptr;
    int barItem = -1;
    std::vector<Level> levels;  // the open drop-downs, outermost first
    // A menu of its own (TrackPopupMenu), not one of a bar: it ends when its last level
    // closes, and may hand the chosen command back instead of sending it.
    bool popup = false;
    bool returnCommand = false;
    UINT chosen = 0;
};

// The record is overwritten in place when tracking ends, so a reference to it stays valid and then
// reads as inactive. References into levels do not survive opening or closing one.
Tracking& Track() {
    static Tracking t;
    return t;
}

Window* Owner() {
    return FromHandle(Track().owner);
}

HMENU Bar() {
    Window* w = Owner();
    return w ? w->menu : nullptr;
}

// Gives null for an index out of range, -1 included, so callers may pass an empty selection or a
// missed hit test straight in.
MenuItem* ItemOf(HMENU menu, int index) {
    MenuRec* m = MenuFromHandle(menu);
    if (!m || index < 0 || index >= static_cast<int>(m->items.size()))
        return nullptr;
    return &m->items[index];
}

void RedrawBar() {
    if (Window* w = Owner())
        w->frameDirty = true;
}

void Repaint(const Level& level) {
    InvalidateRect(level.window, nullptr, TRUE);
}

void CloseLevelsFrom(size_t first) {
    Tracking& t = Track();
    while (t.levels.size() > first) {
        HWND window = t.levels.back().window;
        // The level leaves the stack before its window is destroyed, so code run by the
        // destruction no longer finds it. The innermost goes first.
        t.levels.pop_back();
        DestroyWindow(window);
    }
}

int NextSelectable(HMENU menu, int from, int step) {
    MenuRec* m = MenuFromHandle(menu);
    if (!m || m->items.empty())
        return -1;
    const int n = static_cast<int>(m->items.size());
    int i = from;
    for (int k = 0; k < n; ++k) {
        // The second remainder handles stepping below zero: with 5 items, from 0 by -1 gives (-1 +
        // 5) % 5 = 4. Starting from -1 by 1 gives 0. After n tries every item has been seen, so a
        // menu of separators alone gives -1.
        i = ((i + step) % n + n) % n;
        if (Selectable(m->items[i]))
            return i;
    }
    return -1;
}

// Opens menu as a drop-down with its top-left corner at (x, y), or left of x when it would not
// fit; the owner sets its items up first.
void OpenLevel(HMENU menu, int index, POINT at, int leftEdge, bool selectFirst) {
    Tracking& t = Track();
    // Sent before measuring, since the handler may add or change items and with them the size.
    SendMessageA(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                 MAKELPARAM(static_cast<WORD>(index), FALSE));
    // The handler may also have ended the tracking or destroyed the menu.
    if (!t.active || !MenuFromHandle(menu))
        return;
    const SIZE size = DropDownSize(menu);
    const SIZE screen = desktop::Size();
    int x = at.x, y = at.y;
    // On a screen 640 wide, a menu of 162 at x = 600 does not fit; with a left edge of 560 it
    // opens at 398 instead. A menu too low is moved up until it fits or reaches the top.
    if (x + size.cx > screen.cx)
        x = std::max(0, leftEdge - size.cx);
    if (y + size.cy > screen.cy)
        y = std::max(0, static_cast<int>(screen.cy - size.cy));
    HWND window = CreateWindowExA(WS_EX_TOPMOST, kMenuClassName, "", WS_POPUP | WS_DLGFRAME, x, y,
                                  size.cx, size.cy, t.owner, nullptr, nullptr, nullptr);
    if (!window)
        return;
    // PaintDropDown reads the menu handle back from here.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(menu));
    // The level is recorded before the window is shown, so the first painting already finds its
    // selection.
    t.levels.push_back(Level{menu, window, selectFirst ? NextSelectable(menu, -1, 1) : -1});
    // Shown without activation, so the owner stays the active window.
    ShowWindow(window, SW_SHOWNA);
}

// Moves the highlight along the bar and closes whatever was open. With drop false, or on an item
// that has no submenu or is disabled, only the highlight is set.
void SetBarItem(int index, bool drop, bool selectFirst) {
    Tracking& t = Track();
    CloseLevelsFrom(0);
    t.barItem = index;
    RedrawBar();
    MenuItem* item = ItemOf(Bar(), index);
    if (!drop || !item || !item->submenu || !Choosable(*item))
        return;
    std::vector<RECT> rects = MenuBarItemRects(Owner());
    const RECT r = rects[index];
    // The item's right edge is the fallback: a drop-down too wide to start at the item's left edge
    // ends there instead.
    OpenLevel(item->submenu, index, POINT{r.left, r.bottom}, r.right, selectFirst);
}

void Begin(HWND owner) {
    Tracking& t = Track();
    if (t.active)
        EndMenuTracking();
    // The record is active before WM_INITMENU goes out, so a handler that ends the menu does take
    // effect. Callers add their drop-down after this returns.
    t.active = true;
    t.owner = owner;
    t.barItem = -1;
    SendMessageA(owner, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(owner)), 0);
}

// Kept outside the tracking record because that is reset before TrackPopupMenu can read the
// choice. 0 stands for no choice.
UINT g_lastPopupChoice = 0;

void Choose(const MenuItem& item) {
    // Owner, id and the way of delivery are copied first, since EndMenuTracking wipes the record.
    const HWND owner = Track().owner;
    const UINT_PTR id = item.id;
    const bool hand = Track().popup && Track().returnCommand;
    if (Track().popup)
        g_lastPopupChoice = static_cast<UINT>(id);
    EndMenuTracking();
    // Posted, not sent, so the command runs after the menu has closed and this call has returned.
    // A popup asked to return its command posts nothing.
    if (!hand)
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
}

// Opens the item's submenu beside the level, selecting its first item for the keyboard.
void OpenSubmenu(size_t level, int index, bool selectFirst) {
    Tracking& t = Track();
    MenuItem* item = ItemOf(t.levels[level].menu, index);
    if (!item || !item->submenu || !Choosable(*item))
        return;
    // The submenu is already open: leaving it alone keeps its selection and deeper levels while
    // the pointer moves over its item.
    if (t.levels.size() > level + 1 && t.levels[level + 1].menu == item->submenu)
        return;
    CloseLevelsFrom(level + 1);
    RECT wr;
    GetWindowRect(t.levels[level].window, &wr);
    POINT origin{0, 0};
    ClientToScreen(t.levels[level].window, &origin);
    const RECT r = DropDownItemRects(t.levels[level].menu)[index];
    // The submenu overlaps its parent's right border by 3 pixels and is raised by 3, the depth of
    // its own frame, to line up with the item. Without room on the right it ends at the parent's
    // left edge.
    OpenLevel(item->submenu, index, POINT{wr.right - 3, origin.y + r.top - 3}, wr.left,
              selectFirst);
}

// Acts on an item as Enter or a release on it does.
void Activate(size_t level, int index, bool keyboard) {
    MenuItem* item = ItemOf(Track().levels[level].menu, index);
    // Covers a missed item, a separator and a disabled item alike: nothing happens and the menu
    // stays open.
    if (!item || !Choosable(*item))
        return;
    if (item->submenu)
        OpenSubmenu(level, index, keyboard);
    else
        Choose(*item);
}

// Looks at the innermost level first, because submenus overlap their parents and lie above them.
int LevelAt(POINT p) {
    const Tracking& t = Track();
    for (int i = static_cast<int>(t.levels.size()) - 1; i >= 0; --i) {
        RECT r;
        GetWindowRect(t.levels[i].window, &r);
        if (Contains(r, p))
            return i;
    }
    return -1;
}

int ItemAt(const Level& level, POINT p) {
    POINT local = p;
    // The item rectangles are in client coordinates, while the pointer comes in screen
    // coordinates. The frame belongs to no item and gives -1.
    ScreenToClient(level.window, &local);
    std::vector<RECT> rects = DropDownItemRects(level.menu);
    for (size_t i = 0; i < rects.size(); ++i)
        if (Contains(rects[i], local))
            return static_cast<int>(i);
    return -1;
}

int BarItemAt(Window* w, POINT p) {
    if (!w)
        return -1;
    std::vector<RECT> rects = MenuBarItemRects(w);
    for (size_t i = 0; i < rects.size(); ++i)
        if (Contains(rects[i], p))
            return static_cast<int>(i);
    return -1;
}

void Select(size_t level, int index) {
    Level& l = Track().levels[level];
    // Pointer moves within one item would otherwise repaint the level each time.
    if (l.selected == index)
        return;
    l.selected = index;
    Repaint(l);
}

int MnemonicIndex(HMENU menu, char ch) {
    MenuRec* m = MenuFromHandle(menu);
    const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // A zero key must be refused, since Mnemonic gives 0 for a label without a mark and would
    // match it.
    if (!m || !key)
        return -1;
    // The first match wins, and a disabled item can match too; Activate then does nothing with it.
    for (size_t i = 0; i < m->items.size(); ++i)
        if (Selectable(m->items[i]) && Mnemonic(m->items[i].text) == key)
            return static_cast<int>(i);
    return -1;
}

// The pointer over a level, pressed or moving: the item under it selected, its submenu
// opened, deeper levels closed. A move over no item (a separator, the border) keeps them
// open, so that crossing a gap does not fold the menu a person is heading for.
void PointInLevel(size_t level, POINT p, bool closeOffItems) {
    const int index = ItemAt(Track().levels[level], p);
    // Over a gap the index is -1, so the highlight goes even when deeper levels are kept.
    Select(level, index);
    MenuItem* item = ItemOf(Track().levels[level].menu, index);
    if (item && item->submenu)
        OpenSubmenu(level, index, false);
    else if (index >= 0 || closeOffItems)
        CloseLevelsFrom(level + 1);
}

// Up and Down within a level: the next choosable item, the last one first when nothing is
// selected and Up is pressed.
void StepSelection(size_t level, UINT vk) {
    const Level& l = Track().levels[level];
    // Up with no selection starts from 0, since one step back wraps to the last item. Starting
    // from -1 with 5 items would give 3 and miss it. Down starts from -1 and gives 0.
    Select(level, NextSelectable(l.menu, l.selected < 0 && vk == VK_UP ? 0 : l.selected,
                                 vk == VK_UP ? -1 : 1));
}

// The character a key stands for as a mnemonic while a menu is open: Alt+letter is the
// letter, Ctrl+letter is none; 0 for a key that is no mnemonic.
char MnemonicOf(UINT vk, char ch) {
    // With Alt held a letter may come without a character, so it is taken from the key code, which
    // for letters and digits equals their upper case ASCII code. GetKeyState is negative while
    // Ctrl is held, which rules the key out.
    if (!ch && GetKeyState(VK_CONTROL) >= 0 &&
        ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')))
        ch = static_cast<char>(std::tolower(static_cast<int>(vk)));
    // Enter and Escape have their own meaning in the key handlers and are never mnemonics.
    return ch == '\r' || ch == 0x1B ? 0 : ch;
}

// Selects and acts on the level's item with that mnemonic, if it has one.
void ActivateMnemonic(size_t level, char ch) {
    const int index = MnemonicIndex(Track().levels[level].menu, ch);
    if (index >= 0) {
        Select(level, index);
        Activate(level, index, true);
    }
}

// Right on the level's selected item opens its submenu; false when there is none to open.
bool OpenSelectedSubmenu(size_t level) {
    const Level& l = Track().levels[level];
    MenuItem* item = ItemOf(l.menu, l.selected);
    if (!item || !item->submenu || !Choosable(*item))
        return false;
    // The reference l must not be used after this call, which may make levels move its elements.
    OpenSubmenu(level, l.selected, true);
    return true;
}

void DrawCheck(HDC dc, int x, int y, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    // Two copies of the stroke, one pixel apart, make the mark thicker.
    for (int k = 0; k < 2; ++k) {
        MoveToEx(dc, x, y + 2 + k, nullptr);
        LineTo(dc, x + 2, y + 4 + k);
        LineTo(dc, x + 7, y - 1 + k);
    }
    // The pen has to be out of the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawArrow(HDC dc, int x, int y, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    // Four upright strokes of 7, 5, 3 and 1 pixels form a triangle pointing right; LineTo leaves
    // out its end point.
    for (int k = 0; k < 4; ++k) {
        MoveToEx(dc, x + k, y + k, nullptr);
        LineTo(dc, x + k, y + 7 - k);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void PaintDropDown(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    auto menu = reinterpret_cast<HMENU>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // The selection lives in the tracking record, found by window; a window no longer in the stack
    // paints without one.
    int selected = -1;
    for (const Level& l : Track().levels)
        if (l.window == hwnd)
            selected = l.selected;
    RECT all;
    GetClientRect(hwnd, &all);
    FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
    MenuRec* m = MenuFromHandle(menu);
    std::vector<RECT> rects = DropDownItemRects(menu);
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; m && i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        RECT r = rects[i];
        if (item.flags & MF_SEPARATOR) {
            // A band of 2 pixels around the middle of the row, of which only the top edge is
            // drawn.
            RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1,
                      (r.top + r.bottom) / 2 + 1};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            continue;
        }
        const bool hot = static_cast<int>(i) == selected;
        const bool grey = !Choosable(item);
        if (hot)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        // Grey takes precedence, so a disabled item under the highlight still reads as disabled.
        const COLORREF color = grey  ? SysColor(COLOR_GRAYTEXT)
                               : hot ? SysColor(COLOR_HIGHLIGHTTEXT)
                                     : SysColor(COLOR_MENUTEXT);
        SetTextColor(dc, color);
        // Label and accelerator share this rectangle from opposite sides. The 18 pixels on each
        // side stay free for the check mark and the arrow.
        RECT text{r.left + 18, r.top, r.right - 18, r.bottom};
        DrawTextA(dc, item.text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (!item.accel.empty())
            DrawTextA(dc, item.accel.c_str(), -1, &text,
                      DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (item.flags & MF_CHECKED)
            DrawCheck(dc, r.left + 5, r.top + 6, color);
        if (item.submenu)
            DrawArrow(dc, r.right - 10, r.top + 5, color);
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT DropDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            PaintDropDown(hwnd);
            return 0;
        case WM_ERASEBKGND:
            // Painting fills the whole client area, so nothing needs erasing first.
            return 1;
        case WM_MOUSEACTIVATE:
            // A press on a drop-down must not take the activation away from the owner.
            return MA_NOACTIVATE;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

WNDPROC MenuWindowProc() {
    return DropDownProc;
}

void DrawMenuBarOf(Window* w, HDC dc) {
    const RECT screen = WindowScreenRect(w);
    // Drawing in the frame counts from the window's corner, while the bar's rectangles are in
    // screen coordinates.
    auto local = [&](RECT r) { return Offset(r, -screen.left, -screen.top); };
    RECT band = local(MenuBarScreenRect(w));
    FillRect(dc, &band, GetSysColorBrush(COLOR_MENU));
    MenuRec* m = MenuFromHandle(w->menu);
    if (!m)
        return;
    const Tracking& t = Track();
    std::vector<RECT> rects = MenuBarItemRects(w);
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < m->items.size(); ++i) {
        RECT r = local(rects[i]);
        // The tracking record is shared by all windows, so the owner is compared too; otherwise
        // another window's bar would light up at the same index.
        const bool hot = t.active && t.owner == w->handle && t.barItem == static_cast<int>(i);
        if (hot)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, !Choosable(m->items[i]) ? SysColor(COLOR_GRAYTEXT)
                         : hot                   ? SysColor(COLOR_HIGHLIGHTTEXT)
                                                 : SysColor(COLOR_MENUTEXT));
        DrawTextA(dc, m->items[i].text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, oldFont);
}

// May be called at any time and does nothing when no menu is tracked. The order matters: closing
// the levels and marking the bar need the record, so it is reset last, and the bar is later drawn
// without its highlight.
void EndMenuTracking() {
    Tracking& t = Track();
    if (!t.active)
        return;
    CloseLevelsFrom(0);
    RedrawBar();
    t = Tracking();
}

void MenuWindowGone(HWND hwnd) {
    // Tracking must not outlive its owner, to which the commands and menu messages go.
    if (Track().active && Track().owner == hwnd)
        EndMenuTracking();
}

void MenuBarPressed(Window* w, POINT p) {
    const int index = BarItemAt(w, p);
    Tracking& t = Track();
    if (index < 0)
        return;
    // A second press on the item whose menu is open closes it.
    if (t.active && t.owner == w->handle && t.barItem == index && !t.levels.empty()) {
        EndMenuTracking();
        return;
    }
    Begin(w->handle);
    SetBarItem(index, true, false);
    // Looked up again, because the owner's WM_INITMENU handler may have changed or ended the menu.
    MenuItem* item = ItemOf(Bar(), index);
    // A command placed on the bar itself is chosen by the click.
    if (item && !item->submenu && Choosable(*item))
        Choose(*item);
}

// A false result means that the key is not for the menu. A mnemonic opens its item with the first
// entry selected, whereas F10 or Alt only highlights the first bar item.
bool MenuKeyboardEntry(Window* top, UINT vk, char mnemonic) {
    if (!top || !top->menu || !MenuFromHandle(top->menu) || !IsEnabledChain(top))
        return false;
    if (mnemonic) {
        const int index = MnemonicIndex(top->menu, mnemonic);
        if (index < 0)
            return false;
        Begin(top->handle);
        SetBarItem(index, true, true);
        return true;
    }
    if (vk != VK_F10 && vk != VK_MENU)
        return false;
    Begin(top->handle);
    SetBarItem(0, false, false);
    return true;
}

bool MenuMouseDown(POINT p) {
    Tracking& t = Track();
    if (!t.active)
        return false;
    const int level = LevelAt(p);
    if (level >= 0) {
        // A press selects an item or opens its submenu; commands wait for the release in
        // MenuMouseUp.
        PointInLevel(level, p, true);
        return true;
    }
    Window* owner = Owner();
    if (!t.popup && owner && BarItemAt(owner, p) >= 0) {
        MenuBarPressed(owner, p);
        return true;
    }
    // A press anywhere else only closes the menu.
    EndMenuTracking();
    // The press counts as used up, so the caller is told not to pass it on.
    return true;
}

bool MenuMouseMove(POINT p) {
    Tracking& t = Track();
    if (!t.active)
        return false;
    const int level = LevelAt(p);
    if (level >= 0) {
        PointInLevel(level, p, false);
        return true;
    }
    const int bar = t.popup ? -1 : BarItemAt(Owner(), p);
    // Sliding along the bar switches menus only while one is dropped down; with just a highlight,
    // the pointer does not move it.
    if (bar >= 0 && bar != t.barItem && !t.levels.empty())
        SetBarItem(bar, true, false);
    return true;
}

bool MenuMouseUp(POINT p) {
    Tracking& t = Track();
    if (!t.active)
        return false;
    const int level = LevelAt(p);
    if (level >= 0) {
        const int index = ItemAt(t.levels[level], p);
        // A release outside the drop-downs changes nothing, so a click on the bar leaves its menu
        // open.
        Activate(level, index, false);
    }
    return true;
}

// The keys in a menu of its own: the arrows within and between its levels, Enter, Escape,
// the mnemonics; with no bar to move along.
bool PopupMenuKey(UINT vk, char ch) {
    Tracking& t = Track();
    if (t.levels.empty()) {
        EndMenuTracking();
        return true;
    }
    const size_t last = t.levels.size() - 1;
    Level& l = t.levels[last];
    switch (vk) {
        case VK_ESCAPE:
        case VK_LEFT:
            // Either key closes the innermost submenu. On the last remaining level Escape ends the
            // menu and Left does nothing.
            if (t.levels.size() > 1)
                CloseLevelsFrom(last);
            else if (vk == VK_ESCAPE)
                EndMenuTracking();
            return true;
        case VK_MENU:
        case VK_F10:
            EndMenuTracking();
            return true;
        case VK_RIGHT:
            OpenSelectedSubmenu(last);
            return true;
        case VK_UP:
        case VK_DOWN:
            StepSelection(last, vk);
            return true;
        case VK_RETURN:
            Activate(last, l.selected, true);
            return true;
    }
    // Only keys not handled above get here. One that matches no item is still used up, as is every
    // key while the menu is open.
    if (const char mnemonic = MnemonicOf(vk, ch))
        ActivateMnemonic(last, mnemonic);
    return true;
}

bool MenuKey(UINT vk, char ch) {
    Tracking& t = Track();
    if (!t.active)
        return false;
    if (t.popup)
        return PopupMenuKey(vk, ch);
    MenuRec* bar = MenuFromHandle(Bar());
    // The owner or its menu has gone, so there is nothing left to steer.
    if (!bar) {
        EndMenuTracking();
        return true;
    }
    const int barCount = static_cast<int>(bar->items.size());
    const bool dropped = !t.levels.empty();
    // Meaningless while nothing is dropped down, when the subtraction wraps around; each use below
    // first makes sure that a level exists.
    const size_t last = t.levels.size() - 1;
    switch (vk) {
        case VK_ESCAPE:
            // Escape goes back one stage at a time: from a submenu to its parent, from the
            // drop-down to the bar highlight, and from there out of the menu.
            if (t.levels.size() > 1)
                CloseLevelsFrom(last);
            else if (dropped)
                SetBarItem(t.barItem, false, false);
            else
                EndMenuTracking();
            return true;
        case VK_MENU:
        case VK_F10:
            EndMenuTracking();
            return true;
        case VK_LEFT:
            // Left from item 0 of a bar of 4 gives (0 - 1 + 4) % 4 = 3. The next item drops down
            // only if the present one had.
            if (t.levels.size() > 1)
                CloseLevelsFrom(last);
            else
                SetBarItem((t.barItem - 1 + barCount) % barCount, dropped, true);
            return true;
        case VK_RIGHT:
            // Right opens a submenu where the selection has one, and otherwise moves on along the
            // bar.
            if (!dropped || !OpenSelectedSubmenu(last))
                SetBarItem((t.barItem + 1) % barCount, dropped, true);
            return true;
        case VK_UP:
        case VK_DOWN:
            if (!dropped)
                SetBarItem(t.barItem, true, true);
            else
                StepSelection(last, vk);
            return true;
        case VK_RETURN:
            // With only the highlight on the bar, Enter runs a command placed there or drops the
            // item's menu.
            if (!dropped) {
                MenuItem* item = ItemOf(Bar(), t.barItem);
                if (item && !item->submenu && Choosable(*item))
                    Choose(*item);
                else
                    SetBarItem(t.barItem, true, true);
            } else {
                Activate(last, t.levels[last].selected, true);
            }
            return true;
    }
    const char mnemonic = MnemonicOf(vk, ch);
    if (mnemonic && dropped) {
        ActivateMnemonic(last, mnemonic);
    } else if (mnemonic) {
        const int index = MnemonicIndex(Bar(), mnemonic);
        if (index >= 0)
            SetBarItem(index, true, true);
    }
    return true;
}

// Gives the label as it is seen: "&Open" becomes "Open" and "A && B" becomes "A & B". An ampersand
// at the end is kept.
std::string PlainLabel(const std::string& label) {
    std::string out;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size())
            ++i;
        out += label[i];
    }
    return out;
}

// Labels must match exactly, case included, and without the accelerator. The rectangle comes back
// in screen coordinates; a disabled item is found but reported as not usable.
bool FindMenuTarget(Window* w, bool onBar, const std::string& label, RECT* where, bool* usable) {
    if (onBar) {
        MenuRec* m = w ? MenuFromHandle(w->menu) : nullptr;
        if (!m)
            return false;
        std::vector<RECT> rects = MenuBarItemRects(w);
        for (size_t i = 0; i < m->items.size(); ++i)
            if (PlainLabel(m->items[i].text) == label) {
                *where = rects[i];
                *usable = Choosable(m->items[i]);
                return true;
            }
        return false;
    }
    const Tracking& t = Track();
    if (!t.active || t.levels.empty())
        return false;
    // Away from the bar only the innermost open level is searched, so a path has to be followed
    // one step at a time.
    const Level& l = t.levels.back();
    MenuRec* m = MenuFromHandle(l.menu);
    std::vector<RECT> rects = DropDownItemRects(l.menu);
    POINT o{0, 0};
    ClientToScreen(l.window, &o);
    for (size_t i = 0; m && i < m->items.size(); ++i)
        if (Selectable(m->items[i]) && PlainLabel(m->items[i].text) == label) {
            *where = Offset(rects[i], o.x, o.y);
            *usable = Choosable(m->items[i]);
            return true;
        }
    return false;
}

}  // namespace winsys

using namespace winsys;

bool user::ChooseMenu(HWND window, const std::vector<std::string>& path) {
    Window* w = FromHandle(window);
    if (!w || path.empty() || !IsVisibleChain(w) || !IsEnabledChain(w))
        return false;
    // Starts from a closed menu; otherwise the press on an open bar item would close it.
    EndMenuTracking();
    for (size_t i = 0; i < path.size(); ++i) {
        RECT r{};
        bool usable = false;
        if (!FindMenuTarget(w, i == 0, path[i], &r, &usable) || !usable) {
            // A missing or disabled label abandons the whole path, and no menu is left open.
            EndMenuTracking();
            desktop::PumpMessages();
            return false;
        }
        const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // Each step is a full click. On the bar the press opens the menu, in a drop-down the move
        // already opens a submenu, and on a command the release chooses it.
        MouseMove(centre);
        MouseDown(centre);
        MouseUp(centre);
    }
    return true;
}

bool user::ChooseOpenMenuItem(const std::vector<std::string>& path) {
    // Works on a menu that is already open, whether from a bar or a popup, so the path starts in
    // its innermost level.
    if (path.empty() || !Track().active || Track().levels.empty())
        return false;
    for (const std::string& label : path) {
        RECT r{};
        bool usable = false;
        if (!FindMenuTarget(nullptr, false, label, &r, &usable) || !usable) {
            EndMenuTracking();
            return false;
        }
        const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        MouseMove(centre);
        MouseDown(centre);
        MouseUp(centre);
    }
    return true;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!MenuFromHandle(menu) || !FromHandle(owner))
        return FALSE;
    Begin(owner);
    Tracking& t = Track();
    // Set after Begin, which may first end another menu and so reset the record.
    t.popup = true;
    t.returnCommand = (flags & TPM_RETURNCMD) != 0;
    g_lastPopupChoice = 0;
    OpenLevel(menu, 0, POINT{x, y}, x, false);
    // No window was made, or the owner's handler ended the menu, so there is nothing to wait for.
    if (t.levels.empty()) {
        EndMenuTracking();
        return FALSE;
    }
    // The menu is modal, as a person would expect: nothing else happens until it closes.
    while (Track().active) {
        // Waiting messages come first, one at a time, so the loop condition sees at once when one
        // of them closes the menu.
        if (DispatchOne())
            continue;
        // After a quit or the loss of the owner, no choice is wanted any more and waiting could go
        // on for ever.
        if (TheDesktop().quitPosted || !IsWindow(owner)) {
            EndMenuTracking();
            break;
        }
        if (Script::Get().runIdle(nullptr))
            continue;
        if (desktop::Display* display = desktop::CurrentDisplay()) {
            // What has been drawn is shown before the wait, or the person would face an outdated
            // screen.
            display->Present();
            display->WaitForInput();
            continue;
        }
        // Headless with nothing left to do, nobody can choose: the menu closes unchosen.
        EndMenuTracking();
    }
    // By now the record has been reset, so the caller's flags decide. With TPM_RETURNCMD a choice
    // of 101 returns 101; without it the result only tells whether something was chosen. 0 means a
    // menu closed unchosen.
    if (t.returnCommand || (flags & TPM_RETURNCMD))
        return static_cast<BOOL>(g_lastPopupChoice);
    return g_lastPopupChoice != 0 ? TRUE : FALSE;
}

BOOL EndMenu() {
    // Read first, since ending the menu clears it.
    const bool was = Track().active;
    EndMenuTracking();
    return was ? TRUE : FALSE;
}

BOOL IsMenuActive() {
    return Track().active ? TRUE : FALSE;
}
