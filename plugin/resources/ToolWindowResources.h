// The tool window's bitmaps and its rows' cursor, registered with the window system under the
// plug-in's module at initialisation and loaded from there by the windows that draw them.
#pragma once

#include "platform/win/WinTypes.h"

void registerToolWindowResources(HINSTANCE module);
// The module the resources were registered under.
HINSTANCE toolWindowResources();
