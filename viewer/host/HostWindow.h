// The host application's main window on the desktop: the parent of plug-in top-level windows.
#pragma once

#include "platform/win/WinTypes.h"

namespace viewer {

class HostWindow {
  public:
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    HWND handle() const { return hwnd_; }

  private:
    HWND hwnd_ = nullptr;
};

}  // namespace viewer
