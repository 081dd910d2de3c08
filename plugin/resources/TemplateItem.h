// Building blocks of the templates: every control is visible, and every dialog uses the
// designers' font.
#pragma once

#include <string>

#include "platform/win/WinDialog.h"

namespace resources {

inline DialogItemTemplate item(std::string windowClass, std::string text, int id, DWORD style,
                               short x, short y, short cx, short cy) {
    return DialogItemTemplate{
        std::move(windowClass), std::move(text), id, style | WS_VISIBLE, 0, x, y, cx, cy};
}

// The frame of the preferences, TIFF options and page range dialogs.
constexpr DWORD kCaptionedModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// The usual styles of each kind of control.
constexpr DWORD kPushButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefaultButton = BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr DWORD kGroupBox = BS_GROUPBOX;
constexpr DWORD kCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kLabel = SS_LEFT | WS_GROUP;

}  // namespace resources
