// The records behind menu handles, and the layout both the bar and the drop-downs draw by.
#pragma once

#include <string>
#include <vector>

#include "platform/win/WinMenu.h"
#include "platform/win/detail/Core.h"

namespace winsys {

struct MenuItem {
    UINT flags = 0;  // MF_ bits
    UINT_PTR id = 0;
    HMENU submenu = nullptr;
    std::string text;   // before the tab: the label with its '&' mnemonic
    std::string accel;  // after the tab: the accelerator's text
};

struct MenuRec {
    bool popup = false;
    std::vector<MenuItem> items;
};

MenuRec* MenuFromHandle(HMENU menu);
// The item an MF_BYCOMMAND / MF_BYPOSITION address names; searches drop-downs by command.
MenuItem* FindMenuItem(HMENU menu, UINT item, UINT flags);
bool Selectable(const MenuItem& item);  // not a separator
bool Choosable(const MenuItem& item);   // and not greyed or disabled
// The lower-case mnemonic letter of a label, 0 for none.
char Mnemonic(const std::string& label);

// Metrics, in pixels.
constexpr int kMenuBarHeight = 19;
constexpr int kMenuItemHeight = 17;
constexpr int kMenuSeparatorHeight = 8;
HFONT MenuFont();
int MenuTextWidth(const std::string& text);  // '&' prefixes do not count
// The bar's item rectangles, screen coordinates.
std::vector<RECT> MenuBarItemRects(const Window* w);
// The drop-down's size (frame included) and its items' rectangles within the client area.
SIZE DropDownSize(HMENU menu);
std::vector<RECT> DropDownItemRects(HMENU menu);
// The window procedure of drop-down windows.
WNDPROC MenuWindowProc();
// Key-down messages to a window with an accelerator table become its commands.
bool TranslateWindowAccelerator(const MSG& msg);

}  // namespace winsys
