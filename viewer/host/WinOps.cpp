// Win: modeless dialogs that the host passes keyboard messages to.
#include "viewer/host/HostApp.h"
#include "viewer/host/HostOps.h"

namespace viewer::hostops {

void WinAppRegisterModelessDialog(HWND dialog) {
    HostApp::instance().modelessDialogs().insert(dialog);
}

void WinAppUnRegisterModelessDialog(HWND dialog) {
    HostApp::instance().modelessDialogs().erase(dialog);
}

}  // namespace viewer::hostops
