#include "viewer/host/HostWindow.h"

#include "platform/win/Desktop.h"
#include "platform/win/WinStyles.h"
#include "platform/win/WinUser.h"

namespace viewer {

namespace {

constexpr char kClassName[] = "OrlentaHostFrame";

void registerClassOnce() {
    WNDCLASSA existing{};
    if (GetClassInfoA(nullptr, kClassName, &existing)) {
        return;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_APPWORKSPACE + 1));
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);
}

}  // namespace

HostWindow::HostWindow() {
    registerClassOnce();
    SIZE desktop = desktop::Size();
    hwnd_ = CreateWindowExA(0, kClassName, "Orlenta", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0,
                            desktop.cx, desktop.cy, nullptr, nullptr, nullptr, nullptr);
}

HostWindow::~HostWindow() {
    if (hwnd_ != nullptr) {
        DestroyWindow(hwnd_);
    }
}

}  // namespace viewer
