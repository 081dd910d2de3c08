/*
 * Builds the plug-in's menu entries and connects them to small callbacks that forward to the tool
 * window, the batch run and the About box. buildMenus looks up each menu by name before creating
 * it, attaches the items, and then releases the references it holds. The About entry goes into the
 * host's own submenu and is added last.
 */
#include "plugin/host/Menus.h"

#include "platform/win/WinDialog.h"
#include "plugin/batch/ProcessCurrentFile.h"
#include "plugin/host/AboutBox.h"
#include "plugin/host/HostServices.h"
#include "plugin/host/ToolWindowCommand.h"
#include "plugin/toolwindow/ToolWindow.h"
#include "sdk/HostCalls.h"

namespace {

AVMenuItem newItem(const char* title, const char* name, AVMenu submenu = nullptr) {
    return AVMenuItemNew(title, name, submenu, kASFalse, 0, 0, nullptr, hostServices().extensionID);
}

void onAbout(void*) {
    showAboutBox();
}

void onToolWindow(void*) {
    openToolWindow();
}

void onProcessCurrentFile(void*) {
    processCurrentFile();
}

// Evaluated by the host to enable or grey the item. processCurrentFile checks for a document again
// itself, so it does not rely on this answer.
ASBool hasActiveDocument(void*) {
    return AVAppGetActiveDoc() != nullptr ? kASTrue : kASFalse;
}

ASBool toolWindowCanOpen(void*) {
    return ToolWindow::canOpen() ? kASTrue : kASFalse;
}

void addAboutEntry(AVMenubar menubar) {
    AVMenuItem aboutItem = AVMenubarAcquireMenuItemByName(menubar, "AboutExtensions");
    // The submenu is asked for only when its parent item was found, so one null test below covers
    // both failures.
    AVMenu aboutMenu = aboutItem != nullptr ? AVMenuItemAcquireSubmenu(aboutItem) : nullptr;
    if (aboutMenu == nullptr) {
        MessageBoxA(nullptr, "NULL", "Orlenta", MB_OK);
    } else {
        AVMenuItem about = newItem("Orlenta", "KLOV:ORAbout");
        AVMenuItemSetExecuteProc(about, sdk::makeCallback(hostServices().extensionID, &onAbout),
                                 nullptr);
        AVMenuAddMenuItem(aboutMenu, about, kAVAppendPosition);
        AVMenuItemRelease(about);
        AVMenuRelease(aboutMenu);
    }
    // Released outside the branch above, because the item can exist without a submenu.
    if (aboutItem != nullptr) {
        AVMenuItemRelease(aboutItem);
    }
}

}  // namespace

void buildMenus() {
    ExtensionID ext = hostServices().extensionID;
    AVMenubar menubar = AVAppGetMenubar();
    if (menubar == nullptr) {
        return;
    }

    AVMenu extensions = AVMenubarAcquireMenuByName(menubar, "Extensions");
    // Remembered because a newly made menu must still be put on the menu bar, which happens below
    // once it has been filled. A menu found by name is already there and must not be added twice.
    const bool madeExtensions = extensions == nullptr;
    if (madeExtensions) {
        extensions = AVMenuNew("Extensions", "Extensions", ext);
    }

    AVMenu orlenta = AVMenubarAcquireMenuByName(menubar, "KLOV:OrlentaMenu");
    // Stays null when the submenu was found by name: its parent item then exists already, and
    // there is nothing to add or release.
    AVMenuItem orlentaItem = nullptr;
    if (orlenta == nullptr) {
        orlenta = AVMenuNew("Orlenta", "KLOV:OrlentaMenu", ext);
        orlentaItem = newItem("Orlenta", "KLOV:OrlentaMenu", orlenta);
        AVMenuAddMenuItem(extensions, orlentaItem, kAVAppendPosition);
    }

    AVMenuItem toolWindow = newItem("Tool window", "KLOV:ORAlone");
    AVMenuAddMenuItem(orlenta, toolWindow, kAVAppendPosition);
    AVMenuItemSetExecuteProc(toolWindow, sdk::makeCallback(ext, &onToolWindow), nullptr);
    AVMenuItemSetComputeEnabledProc(toolWindow, &toolWindowCanOpen, nullptr);

    AVMenuItem process = newItem("Process Current File", "KLOV:ORProcCurFile");
    AVMenuAddMenuItem(orlenta, process, kAVAppendPosition);
    AVMenuItemSetExecuteProc(process, sdk::makeCallback(ext, &onProcessCurrentFile), nullptr);
    AVMenuItemSetComputeEnabledProc(process, &hasActiveDocument, nullptr);

    if (madeExtensions) {
        AVMenubarAddMenu(menubar, extensions, kAVAppendPosition);
    }
    // Each reference acquired or created above is given back once, after its last use.
    if (orlentaItem != nullptr) {
        AVMenuItemRelease(orlentaItem);
    }
    AVMenuItemRelease(toolWindow);
    AVMenuItemRelease(process);
    AVMenuRelease(orlenta);
    AVMenuRelease(extensions);

    addAboutEntry(menubar);
}
