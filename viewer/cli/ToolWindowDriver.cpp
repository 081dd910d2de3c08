#include "viewer/cli/ToolWindowDriver.h"

#include <algorithm>

#include "platform/win/Desktop.h"
#include "platform/win/ScriptedUser.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinUser.h"
#include "viewer/host/HostApp.h"

namespace viewer::cli {

namespace {

// Where a click on a row lands: near its left edge, on the thumbnail, half-way down.
constexpr POINT kRowClickPoint{20, kRowHeight / 2};

// Where the info panel draws its label "Width:" and each value, in its client area.
constexpr POINT kWidthLabelAt{7, 4};
// clang-format off
struct ValuePlace { POINT at; std::string InfoTexts::*field; };
const ValuePlace kValuePlaces[] = {
    {{39, 4},  &InfoTexts::width},
    {{91, 4},  &InfoTexts::xResolution},
    {{39, 17}, &InfoTexts::height},
    {{91, 17}, &InfoTexts::yResolution},
    {{39, 30}, &InfoTexts::color},
};
// clang-format on

// A top-level window titled like the tool window that holds its thumbnail panel (the host's
// main window carries the same title).
HWND findToolWindow() {
    HWND found = user::FindWindowByTitle(kToolWindowTitle);
    if (found == nullptr || found == HostApp::instance().mainWindow()) {
        return nullptr;
    }
    return user::FindControl(found, kThumbnailPanelId) != nullptr ? found : nullptr;
}

}  // namespace

bool ToolWindowDriver::open(std::string& problem) {
    HostApp& app = HostApp::instance();
    window_ = findToolWindow();
    if (window_ == nullptr) {
        const auto ran = app.executeMenuItem(kToolWindowCommand);
        if (ran == HostApp::CommandResult::Unavailable) {
            problem = "the \"Tool window\" command is not available";
            return false;
        }
        window_ = findToolWindow();
    }
    if (window_ == nullptr || !IsWindowVisible(window_)) {
        problem = "the tool window did not appear";
        window_ = nullptr;
        return false;
    }
    tick();
    return true;
}

void ToolWindowDriver::tick() {
    desktop::AdvanceClock(kRefreshPeriodMs);
}

HWND ToolWindowDriver::panel() const {
    return window_ != nullptr ? GetDlgItem(window_, kThumbnailPanelId) : nullptr;
}

HWND ToolWindowDriver::row(int index) const {
    HWND p = panel();
    return p != nullptr && index >= 0 && index <= 0xFFFF ? GetDlgItem(p, index) : nullptr;
}

int ToolWindowDriver::rowCount() const {
    int n = 0;
    while (row(n) != nullptr) {
        ++n;
    }
    return n;
}

void ToolWindowDriver::scrollLines(int n) {
    HWND p = panel();
    for (int i = 0; p != nullptr && i < n; ++i) {
        SendMessageA(p, WM_VSCROLL, SB_LINEDOWN, 0);
    }
}

bool ToolWindowDriver::stretchToScreenBottom() {
    // The grip is the 16-pixel square in the bottom-right corner, 3 pixels inside the frame.
    constexpr int kGripCentreInset = 11;
    constexpr int kScreenMargin = 8;
    RECT client{}, screen{};
    if (window_ == nullptr || !GetClientRect(window_, &client) ||
        !GetWindowRect(window_, &screen)) {
        return false;
    }
    const POINT from{client.right - kGripCentreInset, client.bottom - kGripCentreInset};
    const int grow = desktop::Size().cy - kScreenMargin - screen.bottom;
    return grow <= 0 || user::Drag(window_, from, POINT{from.x, from.y + grow});
}

void ToolWindowDriver::reveal(int index) {
    HWND p = panel();
    HWND r = row(index);
    if (p == nullptr || r == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(p, &client);
    // Each request moves the rows by at least a line; a bounded number of them reaches any
    // row, and a panel that stops moving ends the loop.
    for (int guard = 0; guard < 0x10000; ++guard) {
        RECT rr{};
        GetWindowRect(r, &rr);
        POINT top{rr.left, rr.top + kRowClickPoint.y};
        ScreenToClient(p, &top);
        if (top.y >= client.top && top.y < client.bottom) {
            return;
        }
        const UINT request = top.y < client.top ? SB_PAGEUP : SB_PAGEDOWN;
        SendMessageA(p, WM_VSCROLL, request, 0);
        RECT after{};
        GetWindowRect(r, &after);
        if (after.top == rr.top) {
            return;
        }
    }
}

bool ToolWindowDriver::pressRow(int index, bool (*click)(HWND, POINT)) {
    HWND r = row(index);
    if (r == nullptr) {
        return false;
    }
    reveal(index);
    return click(r, kRowClickPoint);
}

bool ToolWindowDriver::clickRow(int index) {
    return pressRow(index, user::ClickAt);
}

bool ToolWindowDriver::doubleClickRow(int index) {
    return pressRow(index, user::DoubleClickAt);
}

bool ToolWindowDriver::clickRollButton() {
    HWND button = window_ != nullptr ? user::FindControl(window_, kRollButtonId) : nullptr;
    return button != nullptr && user::Click(button);
}

bool ToolWindowDriver::readInfo(InfoTexts& out) const {
    HWND info = window_ != nullptr ? GetDlgItem(window_, kInfoPanelId) : nullptr;
    if (info == nullptr) {
        return false;
    }
    out = InfoTexts{};
    bool labelled = false;
    for (const user::PaintedText& t : user::PaintedTexts(info)) {
        labelled |= t.at.x == kWidthLabelAt.x && t.at.y == kWidthLabelAt.y && t.text == "Width:";
        for (const ValuePlace& place : kValuePlaces) {
            if (t.at.x == place.at.x && t.at.y == place.at.y) {
                out.*place.field = t.text;
            }
        }
    }
    return labelled;
}

}  // namespace viewer::cli
