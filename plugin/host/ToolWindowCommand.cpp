#include "plugin/host/ToolWindowCommand.h"

#include "plugin/host/HostServices.h"
#include "plugin/settings/Settings.h"
#include "plugin/toolwindow/ToolWindow.h"
#include "sdk/HostCalls.h"

namespace {

bool createRegistered(ToolWindow& window) {
    if (!window.create(hostServices().mainWindow)) {
        return false;
    }
    WinAppRegisterModelessDialog(window.m_hWnd);
    return true;
}

void showPainted(ToolWindow& window) {
    window.ShowWindow(SW_SHOW);
    window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace

void openToolWindow() {
    ToolWindow& window = ToolWindow::instance();
    // The menu item is disabled while the window is open; a host that runs the command
    // anyway gets the open window, not a second one.
    if (!ToolWindow::canOpen() || !createRegistered(window)) {
        return;
    }
    showPainted(window);
}

void reopenToolWindow() {
    if (!settings().toolWindowOpen || !ToolWindow::canOpen()) {
        return;
    }
    ToolWindow& window = ToolWindow::instance();
    if (!createRegistered(window)) {
        return;
    }
    if (!settings().toolWindowCollapsed) {
        window.toggleCollapsed();
    }
    showPainted(window);
}
