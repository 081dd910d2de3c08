/*
 * Creates the main window across the whole desktop and paints the active document's page view in
 * it. The constructor registers the window class if needed, then creates the window; from there
 * frameProc serves its messages and asks HostApp for the document at each paint. HostWindow owns
 * the handle and destroys it.
 */
#include "viewer/host/HostWindow.h"

#include "platform/win/Desktop.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "platform/win/WinUser.h"
#include "viewer/host/HostApp.h"
#include "viewer/host/PageView.h"

namespace viewer {

namespace {

constexpr char kClassName[] = "OrlentaHostFrame";

// The client area is the page view of the active document.
LRESULT frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            // A paint can arrive while no HostApp exists; the window is then painted without a
            // view.
            AVDoc doc = HostApp::exists() ? HostApp::instance().activeDoc() : nullptr;
            paintPageView(hwnd, doc != nullptr ? &doc->view : nullptr);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // the paint fills every pixel
        case WM_SIZE:
            InvalidateRect(hwnd, nullptr, FALSE);
            break;
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void registerClassOnce() {
    WNDCLASSA existing{};
    if (GetClassInfoA(nullptr, kClassName, &existing)) {
        return;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = frameProc;
    // Windows takes a system colour index plus one in place of a brush.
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
