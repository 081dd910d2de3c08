// The shell's folder browser as the preferences dialog runs it.
#pragma once

#include <optional>
#include <string>

#include "platform/win/WinTypes.h"

// Lets the user pick a folder, starting at the desktop, in a browser owned by owner. Returns
// the folder's file-system path, or nothing when the user cancels or picks an item that has no
// path (the desktop itself, for one).
std::optional<std::string> browseForOutputFolder(HWND owner);
