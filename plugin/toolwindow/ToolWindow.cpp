#include "plugin/toolwindow/ToolWindow.h"

// The window itself is not built yet, so it is never open.
bool ToolWindow::canOpen() {
    return true;
}
