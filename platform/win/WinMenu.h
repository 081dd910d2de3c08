// Menus: a menu bar on a top-level window, its drop-down menus and their items, keyboard
// accelerators. A chosen item reaches the window that owns the bar as WM_COMMAND with the
// item's identifier; WM_INITMENUPOPUP comes before a drop-down opens, so the owner can enable,
// disable and check its items then.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"
#include "platform/win/WinUser.h"

struct HACCEL__;
using HACCEL = HACCEL__*;

// Item flags (AppendMenu, InsertMenu, GetMenuState) and how EnableMenuItem and CheckMenuItem
// address an item.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT kMenuFailed = 0xFFFFFFFFu;  // what the state calls return for no item

// The class of a drop-down menu's window.
inline constexpr const char* kMenuClassName = "#32768";

WIN_API HMENU CreateMenu();       // a menu bar
WIN_API HMENU CreatePopupMenu();  // a drop-down menu
// Destroys the menu and the drop-down menus of its items.
WIN_API BOOL DestroyMenu(HMENU menu);
// text may carry a mnemonic ("&File") and, after a tab, the accelerator's text ("Open\tCtrl+O").
// With MF_POPUP, idOrSubmenu is the drop-down menu (which then belongs to this menu).
WIN_API BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text);
WIN_API BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text);
// Removes an item; a drop-down menu it carried is destroyed too.
WIN_API BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
WIN_API int GetMenuItemCount(HMENU menu);
WIN_API UINT GetMenuItemID(HMENU menu, int position);  // kMenuFailed for a drop-down or none
WIN_API HMENU GetSubMenu(HMENU menu, int position);
WIN_API int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
WIN_API UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Both return the previous state, or kMenuFailed when there is no such item.
WIN_API UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
WIN_API DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);

// A window's menu bar: its client area shrinks by the bar's height.
WIN_API BOOL SetMenu(HWND hwnd, HMENU menu);
WIN_API HMENU GetMenu(HWND hwnd);
WIN_API BOOL DrawMenuBar(HWND hwnd);
// A drop-down menu of its own at screen point (x, y), for owner; modal until it closes. The
// chosen item's command goes to owner as WM_COMMAND, or with TPM_RETURNCMD is returned
// (0 for none). Headless, the scripted user's steps run while it is open; with none left it
// closes unchosen.
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RETURNCMD = 0x0100;
WIN_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                            const RECT* ignored);
// Closes any open menu without choosing.
WIN_API BOOL EndMenu();
// Whether a menu is being tracked (open, or the bar has the keyboard).
WIN_API BOOL IsMenuActive();

// Accelerators: a key with its modifiers that sends WM_COMMAND with cmd.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
WIN_API HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
WIN_API BOOL DestroyAcceleratorTable(HACCEL table);
// Turns a key-down message for hwnd's table into WM_COMMAND sent to hwnd; true when it did.
WIN_API int TranslateAcceleratorA(HWND hwnd, HACCEL table, const MSG* msg);
// The message loop of this window system is the system's own (modal loops included), so a
// window hands its table to it: key-down messages to that top-level window, its children and
// the windows it owns are translated while it is enabled. Null removes it.
WIN_API BOOL SetWindowAccelerators(HWND hwnd, HACCEL table);

// The state of a key as the input so far left it: the high bit set while it is down.
WIN_API SHORT GetKeyState(int vk);
// How soon a second click makes a double click, in milliseconds.
WIN_API UINT GetDoubleClickTime();

#define AppendMenu AppendMenuA
#define InsertMenu InsertMenuA
#define GetMenuString GetMenuStringA
#define CreateAcceleratorTable CreateAcceleratorTableA
#define TranslateAccelerator TranslateAcceleratorA
