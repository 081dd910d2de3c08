// Hooks for the class-library layer, which must meet every window it creates before the window
// receives its first message.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

// Called with each new window's handle before WM_NCCREATE; null removes the hook.
using CreateWindowHook = void (*)(HWND hwnd, void* context);
WIN_API void SetCreateWindowHook(CreateWindowHook hook, void* context);
