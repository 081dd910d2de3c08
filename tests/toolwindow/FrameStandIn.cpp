// A bare frame for the panel tests while the real one is being built elsewhere: the window,
// the two panels at their places and the command dispatch. Goes when the frame arrives.
#include "plugin/settings/Settings.h"
#include "plugin/toolwindow/SharedWindowClass.h"
#include "plugin/toolwindow/ToolWindow.h"

BEGIN_MESSAGE_MAP(ToolWindow, CWnd)
END_MESSAGE_MAP()

ToolWindow::ToolWindow() = default;
ToolWindow::~ToolWindow() = default;

ToolWindow& ToolWindow::instance() {
    static ToolWindow window;
    return window;
}

BOOL ToolWindow::create(HWND owner) {
    canOpen_ = false;
    const ToolWindowRect& r = settings().toolWindowRect;
    CreateEx(WS_EX_TOOLWINDOW, sharedWindowClass(), "Orlenta", WS_POPUP, r.left, r.top,
             r.right - r.left, r.bottom - r.top, owner, nullptr);
    const int w = r.right - r.left, h = r.bottom - r.top;
    infoPanel.create(RECT{3, 21, w - 3, 66}, this, 0);
    thumbnailPanel.create(RECT{3, 71, w - 3, h - 19}, this, 105);
    infoPanel.ShowWindow(SW_SHOW);
    thumbnailPanel.ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL ToolWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case 105:
            showImageInfo(HIWORD(wParam));
            break;
        case 1100:
            saveSelectedImage();
            break;
        case 9000:
            locateSelectedImage();
            break;
        default:
            break;
    }
    return CWnd::OnCommand(wParam, lParam);
}
