// The host's menu bar: "File" and "View" menus, a "Help" menu whose "AboutExtensions" item carries
// the submenu of plug-in About entries, and an "Extensions" menu only when configured so.
#include <algorithm>

#include "sdk/HostException.h"
#include "viewer/host/HostApp.h"

namespace viewer {

// The record is owned by menus_ and lives on the heap, so the returned pointer stays valid when
// the vector grows. The menu is not yet part of the bar; the caller links it in.
AVMenu HostApp::newMenu(const std::string& title, const std::string& name, ExtensionID owner) {
    menus_.push_back(std::make_unique<AVMenuRec>());
    AVMenu menu = menus_.back().get();
    menu->title = title;
    menu->name = name;
    menu->owner = owner;
    menu->refs = 1;
    return menu;
}

// Works as newMenu does, with menuItems_ as owner. A null submenu makes a plain item; otherwise
// the item opens that menu.
AVMenuItem HostApp::newMenuItem(const std::string& title, const std::string& name, AVMenu submenu,
                                ExtensionID owner) {
    menuItems_.push_back(std::make_unique<AVMenuItemRec>());
    AVMenuItem item = menuItems_.back().get();
    item->title = title;
    item->name = name;
    item->submenu = submenu;
    item->owner = owner;
    item->refs = 1;
    return item;
}

// Builds the host's menus with a null owner and sets no execute procedure, so that HostMenuBar
// finds each command by the item's name. A name changed here must be changed in kCommands too, or
// the item loses its command.
void HostApp::buildMenubar() {
    menubar_ = std::make_unique<AVMenubarRec>();
    AVMenu file = newMenu("File", "File", nullptr);
    file->items.push_back(newMenuItem("Open...", "Open", nullptr, nullptr));
    file->items.push_back(newMenuItem("Close", "Close", nullptr, nullptr));
    file->items.push_back(newMenuItem("Quit", "Quit", nullptr, nullptr));
    menubar_->menus.push_back(file);
    AVMenu view = newMenu("View", "View", nullptr);
    // clang-format off
    const std::pair<const char*, const char*> viewItems[] = {
        {"Next Page", "NextPage"}, {"Previous Page", "PrevPage"}, {"First Page", "FirstPage"},
        {"Last Page", "LastPage"}, {"Zoom In", "ZoomIn"},         {"Zoom Out", "ZoomOut"},
        {"Fit Page", "FitPage"},   {"Fit Width", "FitWidth"},
    };
    // clang-format on
    for (const auto& [title, name] : viewItems) {
        view->items.push_back(newMenuItem(title, name, nullptr, nullptr));
    }
    menubar_->menus.push_back(view);
    if (config_.extensionsMenu) {
        menubar_->menus.push_back(newMenu("Extensions", "Extensions", nullptr));
    }
    AVMenu help = newMenu("Help", "Help", nullptr);
    if (config_.aboutExtensionsMenu) {
        AVMenu about = newMenu("About Plug-ins", "AboutExtensionsMenu", nullptr);
        help->items.push_back(newMenuItem("About Plug-ins", "AboutExtensions", about, nullptr));
    }
    menubar_->menus.push_back(help);
}

// Lists each item before the contents of its submenu, so the AboutExtensions item comes ahead of
// the entries below it.
void HostApp::collectItems(AVMenu menu, std::vector<AVMenuItem>& out) {
    for (AVMenuItem item : menu->items) {
        out.push_back(item);
        if (item->submenu != nullptr) {
            collectItems(item->submenu, out);
        }
    }
}

// The first match in that order wins when names repeat; null means there is none.
AVMenuItem HostApp::findMenuItem(const std::string& name) const {
    std::vector<AVMenuItem> items;
    for (AVMenu menu : menubar_->menus) {
        collectItems(menu, items);
    }
    auto it =
        std::find_if(items.begin(), items.end(), [&](AVMenuItem i) { return i->name == name; });
    return it == items.end() ? nullptr : *it;
}

AVMenu HostApp::findMenu(const std::string& name) const {
    for (AVMenu menu : menubar_->menus) {
        if (menu->name == name) {
            return menu;
        }
    }
    // Submenus are searched after the top-level menus, so a top-level menu wins over a submenu of
    // the same name. AboutExtensionsMenu is found this way.
    std::vector<AVMenuItem> items;
    for (AVMenu menu : menubar_->menus) {
        collectItems(menu, items);
    }
    for (AVMenuItem item : items) {
        if (item->submenu != nullptr && item->submenu->name == name) {
            return item->submenu;
        }
    }
    return nullptr;
}

// An unknown name counts as disabled, an item without a compute procedure as enabled.
bool HostApp::menuItemEnabled(const std::string& name) const {
    AVMenuItem item = findMenuItem(name);
    if (item == nullptr) {
        return false;
    }
    return item->computeEnabled == nullptr || item->computeEnabled(item->computeEnabledData) != 0;
}

HostApp::CommandResult HostApp::executeMenuItem(const std::string& name) {
    AVMenuItem item = findMenuItem(name);
    // Host items without an execute procedure end here too; HostMenuBar runs those itself.
    if (item == nullptr || item->execute == nullptr || !menuItemEnabled(name)) {
        return CommandResult::Unavailable;
    }
    auto proc = reinterpret_cast<AVExecuteProc>(item->execute->proc);
    if (!problems_.recording()) {
        unreadableForms_.clear();  // a new command reports them again
    }
    // Must be read before CommandScope calls beginCommand, or an outer command could not be told
    // from a nested one. A command run from inside another leaves reporting to the outer one.
    const bool outermost = !problems_.recording();
    bool ran = false;
    {
        struct CommandScope {
            ProblemLog& log;
            explicit CommandScope(ProblemLog& l) : log(l) { log.beginCommand(); }
            // Ends the command even if an exception leaves the block, so beginCommand and
            // endCommand stay paired.
            ~CommandScope() { log.endCommand(); }
        } scope(problems_);
        ran = guarded(name.c_str(), [&] { proc(item->executeData); });
    }
    // The log keeps the command's problems until the next command begins.
    if (outermost && commandProblemsSink_ && !problems_.problems().empty()) {
        commandProblemsSink_(problems_);
    }
    return ran ? CommandResult::Done : CommandResult::Failed;
}

}  // namespace viewer
