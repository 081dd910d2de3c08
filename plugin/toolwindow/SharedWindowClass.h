// The one window class of the tool window, its two panels and its buttons.
#pragma once

#include "platform/win/WinTypes.h"

// Registers the class on first use and returns its name.
LPCSTR sharedWindowClass();
