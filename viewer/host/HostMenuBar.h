// The host's menu records (AVMenubar, AVMenu, AVMenuItem: what plug-ins see) shown as the main
// window's real menu bar. The bar is rebuilt from the records whenever a menu opens, items are
// enabled by their compute-enabled procedures just before their drop-down shows, and a chosen
// item runs its execute procedure, or the host's own command for the host's items. The
// host's keys (Ctrl+O, Ctrl+Q, PgUp, PgDn, Home, End) and the mouse wheel are served here too.
#pragma once

#include <string>
#include <vector>

#include "platform/win/Windows.h"
#include "sdk/CoreTypes.h"

namespace viewer {

class HostApp;

class HostMenuBar {
  public:
    HostMenuBar(HostApp& app, HWND mainWindow);
    ~HostMenuBar();
    HostMenuBar(const HostMenuBar&) = delete;
    HostMenuBar& operator=(const HostMenuBar&) = delete;

    // Makes the bar match the records again.
    void rebuild();
    // The label an item shows: the host's own with mnemonic and key, a plug-in's as given.
    static std::string labelOf(const std::string& name, const std::string& title);

  private:
    static LRESULT proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void fill(HMENU popup, AVMenu menu, int depth);
    void initPopup(HMENU popup);
    void command(UINT id);
    bool enabled(AVMenuItem item) const;

    HostApp& app_;
    HWND window_;
    WNDPROC previous_ = nullptr;
    HMENU bar_ = nullptr;
    HACCEL keys_ = nullptr;
    std::vector<AVMenuItem> items_;  // command id - kFirstItemId is the index
};

}  // namespace viewer
