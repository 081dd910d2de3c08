// What the open and save dialogs share: how a name typed into the box is read, and how the
// chosen path is handed back in the caller's structure.
#pragma once

#include <string>

#include "platform/win/WinShell.h"

namespace winsys {

bool IsDirectory(const std::string& path);

// The name box's text as a native path, without the spaces a paste may bring at either end.
std::string TypedName(const std::string& typed);

// Fills the caller's buffers: the path, the offsets of its name and extension, and the title
// when asked for. False, with nothing written, when the path does not fit the buffer.
bool ReturnChosenPath(OPENFILENAMEA* ofn, const std::string& path);

}  // namespace winsys
