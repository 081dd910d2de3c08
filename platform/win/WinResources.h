// A module's resources: dialog templates, bitmaps and cursors, registered by the module that
// owns them (the plug-in registers its own under its instance handle at start-up). A lookup
// under an instance that does not hold the resource falls back to those registered under a
// null instance.
#pragma once

#include <vector>

#include "platform/win/WinDialog.h"
#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

WIN_API void RegisterDialogResource(HINSTANCE instance, UINT id, const DialogTemplate& tmpl);
// rgb: width x height pixels of red, green, blue bytes, top row first.
WIN_API void RegisterBitmapResource(HINSTANCE instance, UINT id, int width, int height,
                                    const std::vector<BYTE>& rgb);
// rgba: width x height pixels of red, green, blue, alpha bytes; alpha 0 is transparent.
WIN_API void RegisterCursorResource(HINSTANCE instance, UINT id, int width, int height, int hotX,
                                    int hotY, const std::vector<BYTE>& rgba);
WIN_API const DialogTemplate* FindDialogResource(HINSTANCE instance, LPCSTR name);

// What a cursor handle stands for, for a display that draws the pointer.
struct CursorInfo {
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<BYTE> rgba;
    int standardId = 0;  // the IDC_ number of a system cursor, else 0
};
WIN_API const CursorInfo* DescribeCursor(HCURSOR cursor);
