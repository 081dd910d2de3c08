// Keyboard accelerators and the key state they are matched against.
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "platform/win/detail/Menu.h"

namespace winsys {

namespace {

// Keeps accelerator tables by handle and, separately, the table bound to each window, and turns a
// key press into a WM_COMMAND. TranslateWindowAccelerator climbs from the message's top-level
// window through its owners to the first with a table; TranslateAcceleratorA then matches the
// entries against the key and the modifiers. Both maps are allocated once and not freed.
std::map<HACCEL, std::vector<ACCEL>>& Tables() {
    static auto* tables = new std::map<HACCEL, std::vector<ACCEL>>();
    return *tables;
}

std::map<HWND, HACCEL>& WindowTables() {
    static auto* tables = new std::map<HWND, HACCEL>();
    return *tables;
}

// GetKeyState sets the top bit while the key is down, so the value is negative.
bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

}  // namespace

bool TranslateWindowAccelerator(const MSG& msg) {
    if (msg.message != WM_KEYDOWN)
        return false;
    // The keys of a window's owner serve the windows it owns too (a floating tool window over
    // the main window), unless a modal dialog above has disabled the owner.
    for (Window* top = TopLevelOf(FromHandle(msg.hwnd)); top; top = top->owner) {
        auto it = WindowTables().find(top->handle);
        if (it == WindowTables().end())
            continue;
        // The nearest window with a table decides alone; owners further up are not tried.
        return IsEnabledChain(top) && TranslateAcceleratorA(top->handle, it->second, &msg) != 0;
    }
    return false;
}

}  // namespace winsys

using namespace winsys;

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
    static UINT_PTR next = 0xA000;
    if (!entries || count <= 0)
        return nullptr;
    HACCEL h = reinterpret_cast<HACCEL>(next);
    // The counter only grows, so a destroyed table's handle is not given out again.
    next += 4;
    Tables()[h] = std::vector<ACCEL>(entries, entries + count);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    std::erase_if(WindowTables(), [&](const auto& entry) { return entry.second == table; });
    return Tables().erase(table) ? TRUE : FALSE;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, const MSG* msg) {
    auto it = Tables().find(table);
    if (!msg || msg->message != WM_KEYDOWN || it == Tables().end() || !FromHandle(hwnd))
        return 0;
    for (const ACCEL& a : it->second) {
        if (!(a.fVirt & FVIRTKEY) || a.key != msg->wParam)
            continue;
        // Modifiers must match both ways: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        if (((a.fVirt & FCONTROL) != 0) != Down(VK_CONTROL) ||
            ((a.fVirt & FSHIFT) != 0) != Down(VK_SHIFT) || ((a.fVirt & FALT) != 0) != Down(VK_MENU))
            continue;
        // A high word of 1 marks an accelerator; a menu sends 0.
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

BOOL SetWindowAccelerators(HWND hwnd, HACCEL table) {
    if (!FromHandle(hwnd))
        return FALSE;
    if (table)
        WindowTables()[hwnd] = table;
    else
        WindowTables().erase(hwnd);
    return TRUE;
}

UINT GetDoubleClickTime() {
    return 500;
}
