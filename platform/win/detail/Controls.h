// The built-in control classes and the private messages the scripted user sends them.
#pragma once

#include "platform/win/WinUser.h"

namespace winsys {

// A combo box's selection chosen by the user (wParam: index): selects and notifies the
// parent with CBN_SELCHANGE, unlike CB_SETCURSEL.
constexpr UINT kUserSelect = 0x7F01;

WNDPROC ButtonProc();
WNDPROC EditProc();
WNDPROC StaticProc();
WNDPROC ComboProc();
WNDPROC ComboListProc();
WNDPROC ListBoxProc();
WNDPROC DialogProc();

// Whether a dialog window is a message box.
bool IsMessageBoxWindow(HWND hwnd);
// The dialog's modal state: ended by EndDialog, and its result.
bool DialogEnded(HWND hwnd, INT_PTR* result);
// Dispatches one queued message or paint; false when there was none.
bool DispatchOne();
// The default button of a dialog (its identifier), IDOK when it has none.
int DefaultButtonId(HWND dialog);

}  // namespace winsys
