/*
 * Turns the menu records into Win32 menus and routes commands back. The constructor replaces the
 * main window's procedure with proc, which finds the object through g_bar. When a menu is about to
 * open, rebuild recreates the popups and fills items_, whose order gives the command ids;
 * initPopup and command later turn an id back into a record through the same vector, so the menus
 * and items_ must change together. Accelerators use fixed ids below the item range. Either way,
 * command ends in a plug-in's execute procedure through HostApp, or in a kCommands entry found by
 * name.
 */
#include "viewer/host/HostMenuBar.h"

#include <cstdio>
#include <iterator>

#include "viewer/host/HostApp.h"
#include "viewer/host/ViewCommands.h"

namespace viewer {

namespace {

HostMenuBar* g_bar = nullptr;  // the one main window's bar

// Item ids start above the accelerator ids 900 to 907, so one WM_COMMAND number tells a key from
// an item: 1000 is items_[0], 1003 is items_[3].
constexpr UINT kFirstItemId = 1000;
constexpr UINT kOpenKey = 900, kQuitKey = 901, kNextKey = 902, kPrevKey = 903, kFirstKey = 904,
               kLastKey = 905, kZoomInKey = 906, kZoomOutKey = 907;
constexpr int kWheelStep = 48;  // pixels a notch of the wheel scrolls

// The host's own menus and items: label with mnemonic, the key's text, whether a separator
// goes before it, whether it needs a document, and what it does.
struct HostCommand {
    const char* name;
    const char* label;
    bool separatorBefore;
    bool needsDocument;
    // Null for entries that only lend their label, the menus and AboutExtensions; command ignores
    // them.
    void (*run)(HostApp&);
};

void openFile(HostApp& app);
void closeFile(HostApp& app) {
    app.closeDocument();
    InvalidateRect(app.mainWindow(), nullptr, TRUE);
    view::refreshTitle();
}
void quit(HostApp&) {
    PostQuitMessage(0);
}

// clang-format off
const HostCommand kCommands[] = {
    {"File",        "&File",                   false, false, nullptr},
    {"View",        "&View",                   false, false, nullptr},
    {"Extensions",  "&Extensions",             false, false, nullptr},
    {"Help",        "&Help",                   false, false, nullptr},
    {"Open",        "&Open...\tCtrl+O",        false, false, openFile},
    {"Close",       "&Close",                  false, true,  closeFile},
    {"Quit",        "&Quit\tCtrl+Q",           true,  false, quit},
    {"NextPage",    "&Next Page\tPgDn",        false, true,  [](HostApp&) { view::nextPage(); }},
    {"PrevPage",    "&Previous Page\tPgUp",    false, true,  [](HostApp&) { view::previousPage(); }},
    {"FirstPage",   "&First Page\tHome",       false, true,  [](HostApp&) { view::firstPage(); }},
    {"LastPage",    "&Last Page\tEnd",         false, true,  [](HostApp&) { view::lastPage(); }},
    {"ZoomIn",      "Zoom &In\tCtrl++",        true,  true,  [](HostApp&) { view::zoomIn(); }},
    {"ZoomOut",     "Zoom &Out\tCtrl+-",       false, true,  [](HostApp&) { view::zoomOut(); }},
    {"FitPage",     "Fit &Page",               false, true,  [](HostApp&) { view::fitPage(); }},
    {"FitWidth",    "Fit &Width",              false, true,  [](HostApp&) { view::fitWidth(); }},
    {"AboutExtensions", "&About Plug-ins",     false, false, nullptr},
};

const ACCEL kKeys[] = {
    {FVIRTKEY | FCONTROL, 'O',           kOpenKey},
    {FVIRTKEY | FCONTROL, 'Q',           kQuitKey},
    {FVIRTKEY,            VK_NEXT,       kNextKey},
    {FVIRTKEY,            VK_PRIOR,      kPrevKey},
    {FVIRTKEY,            VK_HOME,       kFirstKey},
    {FVIRTKEY,            VK_END,        kLastKey},
    {FVIRTKEY | FCONTROL, VK_OEM_PLUS,   kZoomInKey},
    {FVIRTKEY | FCONTROL, VK_ADD,        kZoomInKey},
    {FVIRTKEY | FCONTROL, VK_OEM_MINUS,  kZoomOutKey},
    {FVIRTKEY | FCONTROL, VK_SUBTRACT,   kZoomOutKey},
};
// clang-format on

const HostCommand* hostCommand(const std::string& name) {
    for (const HostCommand& c : kCommands) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

const char* keyCommandName(UINT id) {
    switch (id) {
        case kOpenKey:
            return "Open";
        case kQuitKey:
            return "Quit";
        case kNextKey:
            return "NextPage";
        case kPrevKey:
            return "PrevPage";
        case kFirstKey:
            return "FirstPage";
        case kLastKey:
            return "LastPage";
        case kZoomInKey:
            return "ZoomIn";
        case kZoomOutKey:
            return "ZoomOut";
    }
    return nullptr;
}

void openFile(HostApp& app) {
    char path[4096] = {};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = app.mainWindow();
    // Pairs of description and pattern; the list ends at a second null, which the literal's own
    // terminator supplies.
    ofn.lpstrFilter = "PDF files (*.pdf)\0*.pdf\0All files (*.*)\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&ofn)) {
        return;
    }
    try {
        app.openDocument(path);
    } catch (const std::exception& e) {
        // Keeps what follows the last slash: for "docs/a.pdf", 4 + 1 skips to "a.pdf". With no
        // slash, npos + 1 wraps to 0 and the whole path stays.
        const std::string file = path + std::string(path).find_last_of('/') + 1;
        MessageBoxA(app.mainWindow(), (file + " could not be opened: " + e.what() + ".").c_str(),
                    "Orlenta", MB_OK | MB_ICONERROR);
    }
    InvalidateRect(app.mainWindow(), nullptr, TRUE);
    view::refreshTitle();
}

}  // namespace

std::string HostMenuBar::labelOf(const std::string& name, const std::string& title) {
    if (const HostCommand* c = hostCommand(name)) {
        return c->label;
    }
    // A plug-in's title is shown as it is: an '&' in it is a character, not a mnemonic.
    std::string label;
    // Doubles each '&', which a Windows menu draws as one: "Cut & Fill" becomes "Cut && Fill".
    for (char ch : title) {
        label += ch;
        if (ch == '&') {
            label += '&';
        }
    }
    return label;
}

HostMenuBar::HostMenuBar(HostApp& app, HWND mainWindow) : app_(app), window_(mainWindow) {
    // Set before the procedure is replaced, since proc hands messages to DefWindowProcA while
    // g_bar is null.
    g_bar = this;
    bar_ = CreateMenu();
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HostMenuBar::proc)));
    keys_ = CreateAcceleratorTableA(kKeys, static_cast<int>(std::size(kKeys)));
    SetWindowAccelerators(window_, keys_);
    rebuild();
    SetMenu(window_, bar_);
}

HostMenuBar::~HostMenuBar() {
    // The window may be gone already. If not, the bar is detached and the old procedure put back
    // before the handles are destroyed, so that the window does not go on using them.
    if (IsWindow(window_)) {
        SetWindowAccelerators(window_, nullptr);
        SetMenu(window_, nullptr);
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    }
    DestroyMenu(bar_);
    DestroyAcceleratorTable(keys_);
    if (g_bar == this) {
        g_bar = nullptr;
    }
}

void HostMenuBar::rebuild() {
    // DeleteMenu also destroys the popup an entry opens, so the old drop-downs are freed here;
    // items_ is cleared with them because their ids index it.
    while (GetMenuItemCount(bar_) > 0) {
        DeleteMenu(bar_, 0, MF_BYPOSITION);
    }
    items_.clear();
    AVMenubar records = app_.menubar();
    for (AVMenu menu : records->menus) {
        HMENU popup = CreatePopupMenu();
        fill(popup, menu, 0);
        AppendMenuA(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                    labelOf(menu->name, menu->title).c_str());
    }
    DrawMenuBar(window_);
}

// Appends the menu's items to popup, submenus depth first. Popups at depths 0 to 8 get their
// items; one at depth 9 is created but stays empty, which ends the recursion.
void HostMenuBar::fill(HMENU popup, AVMenu menu, int depth) {
    // Menus are trees the host and plug-ins build; a loop in them is shown once.
    if (depth > 8) {
        return;
    }
    for (AVMenuItem item : menu->items) {
        const std::string label = labelOf(item->name, item->title);
        const HostCommand* own = hostCommand(item->name);
        if (own != nullptr && own->separatorBefore && GetMenuItemCount(popup) > 0) {
            AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
        }
        // An item with a submenu gets no command id and no place in items_; it can be opened but
        // not chosen.
        if (item->submenu != nullptr) {
            HMENU sub = CreatePopupMenu();
            fill(sub, item->submenu, depth + 1);
            AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), label.c_str());
        } else {
            items_.push_back(item);
            AppendMenuA(popup, MF_STRING, kFirstItemId + items_.size() - 1, label.c_str());
        }
    }
}

// A host item without an execute procedure depends on its document need alone. Once a record has
// one, it is judged like a plug-in's, and with neither it is greyed.
bool HostMenuBar::enabled(AVMenuItem item) const {
    if (const HostCommand* own = hostCommand(item->name); own != nullptr && !item->execute) {
        return !own->needsDocument || app_.activeDoc() != nullptr;
    }
    if (item->execute == nullptr) {
        return false;
    }
    bool on = true;
    if (item->computeEnabled != nullptr) {
        app_.guarded("a menu item's enable test",
                     [&] { on = item->computeEnabled(item->computeEnabledData) != 0; });
    }
    return on;
}

void HostMenuBar::initPopup(HMENU popup) {
    const int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        const UINT id = GetMenuItemID(popup, i);
        // Windows reports 0 for a separator and 0xFFFFFFFF for an item with a submenu; the range
        // test drops both, and the first comparison keeps the subtraction from wrapping.
        if (id < kFirstItemId || id - kFirstItemId >= items_.size()) {
            continue;
        }
        EnableMenuItem(
            popup, i,
            MF_BYPOSITION | (enabled(items_[id - kFirstItemId]) ? MF_ENABLED : MF_GRAYED));
    }
}

void HostMenuBar::command(UINT id) {
    std::string name;
    if (const char* key = keyCommandName(id)) {
        name = key;
    } else if (id >= kFirstItemId && id - kFirstItemId < items_.size()) {
        AVMenuItem item = items_[id - kFirstItemId];
        // A key or a stale click for a disabled item does nothing, as its menu shows.
        if (!enabled(item)) {
            return;
        }
        if (item->execute != nullptr) {
            app_.executeMenuItem(item->name);
            view::refreshTitle();
            return;
        }
        name = item->name;
    } else {
        return;
    }
    // Reached by keys and by host items. Keys skipped the enabled test above, so the document need
    // is checked here.
    const HostCommand* own = hostCommand(name);
    if (own == nullptr || own->run == nullptr ||
        (own->needsDocument && app_.activeDoc() == nullptr)) {
        return;
    }
    own->run(app_);
}

LRESULT HostMenuBar::proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window procedure has no this pointer, so the object comes from g_bar; another window's
    // messages get default handling.
    HostMenuBar* self = g_bar;
    if (self == nullptr || self->window_ != hwnd) {
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_INITMENU:
            // Plug-ins may have added menus or items since the bar was last built.
            self->rebuild();
            view::refreshTitle();
            return 0;
        case WM_INITMENUPOPUP:
            self->initPopup(reinterpret_cast<HMENU>(wParam));
            return 0;
        case WM_COMMAND:
            self->command(LOWORD(wParam));
            return 0;
        case WM_MOUSEWHEEL:
            // A full notch is a delta of 120, so 120 gives -48. Multiplying before dividing keeps
            // part notches: a delta of 30 gives -12.
            view::scrollBy(-GET_WHEEL_DELTA_WPARAM(wParam) * kWheelStep / WHEEL_DELTA);
            return 0;
        case WM_CLOSE:
            // The message is not passed on, as default handling would destroy the window; the
            // message loop is asked to end instead.
            PostQuitMessage(0);
            return 0;
    }
    return CallWindowProcA(self->previous_, hwnd, message, wParam, lParam);
}

}  // namespace viewer
