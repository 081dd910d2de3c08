// Menu records and their interface: making menus, adding, finding, enabling and checking
// items, and attaching a menu bar to a window.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>

#include "platform/win/WinGdi.h"
#include "platform/win/detail/Font.h"
#include "platform/win/detail/Menu.h"

namespace winsys {

namespace {

// Owns the menu records in one map from handle to record, allocated once and kept until the
// process ends. Items refer to submenus by handle, and each use looks the handle up through
// MenuFromHandle, so a destroyed menu is simply not found. Items are built by MakeItem and located
// by position or id through IndexOf and FindMenuItem, on which the calls that change or query them
// rest. The measuring functions turn the items into rectangles in item order, so an index means
// the same item in both.
std::map<HMENU, std::unique_ptr<MenuRec>>& Menus() {
    static auto* menus = new std::map<HMENU, std::unique_ptr<MenuRec>>();
    return *menus;
}

// Handles are counted, not addresses: 0x8000, 0x8004 and so on. None is given out twice, so an old
// handle cannot come to mean a newer menu.
HMENU NewMenu(bool popup) {
    static UINT_PTR next = 0x8000;
    HMENU h = reinterpret_cast<HMENU>(next);
    next += 4;
    auto rec = std::make_unique<MenuRec>();
    rec->popup = popup;
    Menus()[h] = std::move(rec);
    return h;
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    MenuItem item;
    // MF_BYPOSITION tells how a caller names an item and is no property of the item, so it is not
    // stored.
    item.flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP)
        item.submenu = reinterpret_cast<HMENU>(idOrSubmenu);
    else
        item.id = idOrSubmenu;
    if (!(flags & MF_SEPARATOR) && text) {
        std::string all = text;
        // "Open\tCtrl+O" becomes the text "Open" and the accelerator "Ctrl+O". Without a tab, the
        // whole string is the text.
        const size_t tab = all.find('\t');
        item.text = all.substr(0, tab);
        if (tab != std::string::npos)
            item.accel = all.substr(tab + 1);
    }
    return item;
}

// Searches this menu alone, not its submenus, and returns -1 for an unknown menu or item. By id,
// separators and submenu items are passed over, as their ids name no command.
int IndexOf(HMENU menu, UINT item, UINT flags) {
    MenuRec* m = MenuFromHandle(menu);
    if (!m)
        return -1;
    if (flags & MF_BYPOSITION)
        return item < m->items.size() ? static_cast<int>(item) : -1;
    for (size_t i = 0; i < m->items.size(); ++i)
        if (!m->items[i].submenu && m->items[i].id == item && !(m->items[i].flags & MF_SEPARATOR))
            return static_cast<int>(i);
    return -1;
}

}  // namespace

MenuRec* MenuFromHandle(HMENU menu) {
    // Uses find because indexing the map would add an empty record for an unknown handle.
    auto it = Menus().find(menu);
    return it == Menus().end() ? nullptr : it->second.get();
}

// The menu's own items come first, then its submenus in depth, so the outer one of two equal ids
// wins. A position counts in this menu only. The pointer lasts until that menu's items are added
// to or removed.
MenuItem* FindMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuRec* m = MenuFromHandle(menu);
    if (!m)
        return nullptr;
    const int i = IndexOf(menu, item, flags);
    if (i >= 0)
        return &m->items[i];
    if (flags & MF_BYPOSITION)
        return nullptr;
    for (MenuItem& it : m->items)
        if (it.submenu)
            if (MenuItem* found = FindMenuItem(it.submenu, item, flags))
                return found;
    return nullptr;
}

// Disabled items count as selectable: they can be highlighted, while Choosable decides whether
// they act.
bool Selectable(const MenuItem& item) {
    return !(item.flags & MF_SEPARATOR);
}

bool Choosable(const MenuItem& item) {
    return Selectable(item) && !(item.flags & (MF_GRAYED | MF_DISABLED));
}

char Mnemonic(const std::string& label) {
    // "&File" gives 'f', and "Save && E&xit" gives 'x', since a doubled ampersand is skipped as a
    // pair. An ampersand at the very end marks nothing, and a label without a mark gives 0.
    for (size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != '&')
            continue;
        if (label[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(label[i + 1])));
    }
    return 0;
}

// Created on first use and shared from then on, so callers select it but must not delete it.
HFONT MenuFont() {
    static HFONT font = nullptr;
    if (!font) {
        const LOGFONTA lf = DialogLogFont(FW_NORMAL);
        font = CreateFontIndirectA(&lf);
    }
    return font;
}

int MenuTextWidth(const std::string& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT measures without drawing; the ampersand of a mnemonic adds no width.
    DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return r.right - r.left;
}

int MenuBarHeight(const Window* w) {
    if (!w || !w->menu || (w->style & WS_CHILD) || !MenuFromHandle(w->menu))
        return 0;
    return kMenuBarHeight;
}

// Gives screen coordinates. A label 30 wide takes 42, so from a left edge of 100 it spans 100 to
// 142 and the next item starts at 142. A missing band or menu gives an empty list.
std::vector<RECT> MenuBarItemRects(const Window* w) {
    std::vector<RECT> rects;
    RECT band = MenuBarScreenRect(w);
    MenuRec* m = MenuFromHandle(w->menu);
    if (Empty(band) || !m)
        return rects;
    int x = band.left;
    for (const MenuItem& item : m->items) {
        const int width = MenuTextWidth(item.text) + 12;
        rects.push_back(RECT{x, band.top + 1, x + width, band.bottom - 1});
        x += width;
    }
    return rects;
}

SIZE DropDownSize(HMENU menu) {
    MenuRec* m = MenuFromHandle(menu);
    int label = 0, accel = 0, height = 0;
    if (m) {
        for (const MenuItem& item : m->items) {
            if (item.flags & MF_SEPARATOR) {
                height += kMenuSeparatorHeight;
                continue;
            }
            height += kMenuItemHeight;
            label = std::max(label, MenuTextWidth(item.text));
            if (!item.accel.empty())
                accel = std::max(accel, MenuTextWidth(item.accel));
        }
    }
    // Room on the left for a check mark, on the right for a submenu arrow; a frame of 3.
    const int width = 18 + label + (accel ? 18 + accel : 0) + 20;
    // A label of 60 and an accelerator of 40 give 18 + 60 + 18 + 40 + 20 = 156, or 162 with the
    // frame. Without accelerators their column and its gap drop out; the narrowest result is 86.
    return SIZE{std::max(80, width) + 6, height + 6};
}

// Gives client coordinates, starting at 0 inside the frame. The item heights must stay the same as
// those DropDownSize adds up, or the last rows would not fit the window.
std::vector<RECT> DropDownItemRects(HMENU menu) {
    std::vector<RECT> rects;
    MenuRec* m = MenuFromHandle(menu);
    if (!m)
        return rects;
    const SIZE size = DropDownSize(menu);
    int y = 0;
    for (const MenuItem& item : m->items) {
        const int h = (item.flags & MF_SEPARATOR) ? kMenuSeparatorHeight : kMenuItemHeight;
        rects.push_back(RECT{0, y, size.cx - 6, y + h});
        y += h;
    }
    return rects;
}

void DestroyMenusOf(Window* w) {
    // A window's menu bar goes with it, as a destroyed window's menu does.
    if (w->menu) {
        HMENU menu = w->menu;
        // Cleared first, so the window never holds the handle of a destroyed menu.
        w->menu = nullptr;
        DestroyMenu(menu);
    }
}

}  // namespace winsys

using namespace winsys;

HMENU CreateMenu() {
    return NewMenu(false);
}

HMENU CreatePopupMenu() {
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU menu) {
    auto it = Menus().find(menu);
    if (it == Menus().end())
        return FALSE;
    // The record leaves the map before its submenus are destroyed. Should one lead back to this
    // menu, the lookup fails there and the recursion ends.
    std::unique_ptr<MenuRec> rec = std::move(it->second);
    Menus().erase(it);
    for (const MenuItem& item : rec->items)
        if (item.submenu)
            DestroyMenu(item.submenu);
    return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    MenuRec* m = MenuFromHandle(menu);
    // A submenu must exist before it is attached; otherwise nothing is added. From then on it is
    // destroyed along with this menu.
    if (!m || ((flags & MF_POPUP) && !MenuFromHandle(reinterpret_cast<HMENU>(idOrSubmenu))))
        return FALSE;
    m->items.push_back(MakeItem(flags, idOrSubmenu, text));
    return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    MenuRec* m = MenuFromHandle(menu);
    if (!m || ((flags & MF_POPUP) && !MenuFromHandle(reinterpret_cast<HMENU>(idOrSubmenu))))
        return FALSE;
    int at = static_cast<int>(m->items.size());
    // The new item goes before the one found by position or id. When none is found it goes to the
    // end: position 9 in a menu of 3 items inserts at 3.
    if (position != kMenuFailed) {
        const int found = IndexOf(menu, position, flags);
        if (found >= 0)
            at = found;
    }
    m->items.insert(m->items.begin() + at, MakeItem(flags, idOrSubmenu, text));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    MenuRec* m = MenuFromHandle(menu);
    const int i = IndexOf(menu, position, flags);
    if (!m || i < 0)
        return FALSE;
    // The handle is saved because erasing the item loses it.
    HMENU sub = m->items[i].submenu;
    m->items.erase(m->items.begin() + i);
    if (sub)
        DestroyMenu(sub);
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    MenuRec* m = MenuFromHandle(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    MenuRec* m = MenuFromHandle(menu);
    // An item with a submenu has no command id and reports failure.
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()) ||
        m->items[position].submenu)
        return kMenuFailed;
    return static_cast<UINT>(m->items[position].id);
}

HMENU GetSubMenu(HMENU menu, int position) {
    MenuRec* m = MenuFromHandle(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()))
        return nullptr;
    return m->items[position].submenu;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    MenuItem* it = FindMenuItem(menu, item, flags);
    if (!it)
        return 0;
    std::string text = it->accel.empty() ? it->text : it->text + "\t" + it->accel;
    // Without a usable buffer the full length is returned, so a caller can ask for the size first.
    if (!buffer || size <= 0)
        return static_cast<int>(text.size());
    // One byte is kept for the closing zero: a size of 5 cuts "Open\tCtrl+O" to "Open" and returns
    // 4.
    const int n = std::min<int>(size - 1, static_cast<int>(text.size()));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return n;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = FindMenuItem(menu, item, flags);
    if (!it)
        return kMenuFailed;
    UINT state = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    // The submenu's item count sits above the low eight bits: 5 items add 0x500.
    if (it->submenu)
        state |= static_cast<UINT>(GetMenuItemCount(it->submenu)) << 8;
    return state;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    MenuItem* it = FindMenuItem(menu, item, enable & MF_BYPOSITION);
    if (!it)
        return kMenuFailed;
    const UINT previous = it->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so passing neither enables the item; other flags, such as
    // the check mark, stay.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
    MenuItem* it = FindMenuItem(menu, item, check & MF_BYPOSITION);
    if (!it)
        return kMenuFailed;
    const DWORD previous = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = FromHandle(hwnd);
    if (!w || (w->style & WS_CHILD) || (menu && !MenuFromHandle(menu)))
        return FALSE;
    // Open drop-downs belong to the old bar, so they close before it is replaced. The old menu
    // itself is not destroyed here.
    EndMenuTracking();
    w->menu = menu;
    // The client area changed size: the window is told, and repaints all of it.
    RECT c = ClientRectOf(w);
    CallProc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
    // The handler of WM_SIZE may have destroyed the window, so the handle is looked up again.
    if ((w = FromHandle(hwnd)))
        InvalidateWindow(w, nullptr, true, true, true);
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w || !w->menu)
        return FALSE;
    // Only marks the frame; the drawing comes later.
    w->frameDirty = true;
    return TRUE;
}
