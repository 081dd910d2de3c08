#include "plugin/toolwindow/SharedWindowClass.h"

#include <string>

#include "platform/mfc/Wnd.h"

namespace {
std::string g_className;  // empty until the first window of the class is made
}

LPCSTR sharedWindowClass() {
    if (g_className.empty()) {
        g_className = AfxRegisterWndClass(
            CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
            ::GetSysColorBrush(COLOR_MENU), ::LoadIconA(nullptr, IDI_APPLICATION));
    }
    return g_className.c_str();
}
