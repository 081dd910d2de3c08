// AcroView: alerts, version, notifications, menus, modal state, cursors and progress.
#include "sdk/HostException.h"
#include "viewer/host/HostApp.h"
#include "viewer/host/HostOps.h"

namespace viewer::hostops {

namespace {

// Returns the checked handle, so callers can go straight on to a member, as in required(item,
// op)->execute.
template <typename T>
T* required(T* handle, const char* op) {
    if (handle == nullptr) {
        throw ASException(kASErrBadParameter, std::string(op) + ": null handle");
    }
    return handle;
}

// Turns a null string into an empty one, because building a std::string from null is undefined.
std::string text(const char* s) {
    return s == nullptr ? std::string() : std::string(s);
}

// A negative position, or one at or past the end, appends. In a list of three, position 1 puts the
// value before the second entry, while 3 and -1 both add it last.
void insertAt(auto& list, auto value, ASInt32 position) {
    if (position < 0 || static_cast<std::size_t>(position) >= list.size()) {
        list.push_back(value);
    } else {
        list.insert(list.begin() + position, value);
    }
}

// The document progress monitor. Its client data is the host itself.
ProgressRecord& progressOf(void* clientData) {
    return static_cast<HostApp*>(clientData)->progress();
}

// Starts a new run at zero but keeps the text and the counters, which go on adding up from one run
// to the next. The sink is told last, so that it sees the finished record.
void progressBegin(void* data) {
    auto& p = progressOf(data);
    p.active = true;
    ++p.beginCount;
    p.duration = 0;
    p.value = 0;
    static_cast<HostApp*>(data)->progressChanged();
}

// Duration and value stay as they were, so they can still be read after the run has ended.
void progressEnd(void* data) {
    auto& p = progressOf(data);
    p.active = false;
    ++p.endCount;
    static_cast<HostApp*>(data)->progressChanged();
}

// Counts the call even if the duration is the same as before; progressBegin resets the duration
// without counting.
void progressSetDuration(ASInt32 duration, void* data) {
    progressOf(data).duration = duration;
    ++progressOf(data).durationCount;
    static_cast<HostApp*>(data)->progressChanged();
}

void progressSetValue(ASInt32 value, void* data) {
    progressOf(data).value = value;
    static_cast<HostApp*>(data)->progressChanged();
}

ASInt32 progressGetDuration(void* data) {
    return progressOf(data).duration;
}
ASInt32 progressGetValue(void* data) {
    return progressOf(data).value;
}

void progressSetText(const char* t, void* data) {
    progressOf(data).text = text(t);
    static_cast<HostApp*>(data)->progressChanged();
}

// The initialisers are positional: the record's own size first, then the procedures in the order
// of the structure's fields. The record holds no state of its own; that comes in through the
// client data.
ASProgressMonitorRec progressMonitor{sizeof(ASProgressMonitorRec),
                                     progressBegin,
                                     progressEnd,
                                     progressSetDuration,
                                     progressSetValue,
                                     progressGetDuration,
                                     progressGetValue,
                                     progressSetText};

}  // namespace

// Null buttons are left out and the rest close up: "Yes", null, "No" is recorded as two labels.
// The return value is the host's answer, which HostApp::alert gives as 1.
ASInt32 AVAlert(ASInt32 iconType, const char* message, const char* button1, const char* button2,
                const char* button3, ASBool beep) {
    AlertRecord rec{iconType, text(message), {}, beep != 0};
    for (const char* b : {button1, button2, button3}) {
        if (b != nullptr) {
            rec.buttons.push_back(b);
        }
    }
    return HostApp::instance().alert(rec);
}

// Either pointer may be null when the caller wants just one of the numbers.
void AVAppGetVersion(ASInt16* major, ASInt16* minor) {
    const HostConfig& c = HostApp::instance().config();
    if (major != nullptr) {
        *major = c.versionMajor;
    }
    if (minor != nullptr) {
        *minor = c.versionMinor;
    }
}

void AVAppRegisterNotification(ASInt32 selector, ExtensionID owner, ASCallback proc,
                               void* clientData) {
    // Refused here because HostApp::notify later follows this pointer without a check of its own.
    required(proc, "AVAppRegisterNotification");
    HostApp::instance().addNotification({selector, owner, proc, clientData});
}

AVMenubar AVAppGetMenubar() {
    return HostApp::instance().menubar();
}

AVMenu AVMenubarAcquireMenuByName(AVMenubar menubar, const char* name) {
    required(menubar, "AVMenubarAcquireMenuByName");
    // An unknown name is no error: it gives null and changes no count. A menu that is found gains
    // a reference, which the caller gives back with AVMenuRelease.
    AVMenu menu = HostApp::instance().findMenu(text(name));
    if (menu != nullptr) {
        ++menu->refs;
    }
    return menu;
}

// Works like the menu lookup above; the reference taken here is given back with AVMenuItemRelease.
AVMenuItem AVMenubarAcquireMenuItemByName(AVMenubar menubar, const char* name) {
    required(menubar, "AVMenubarAcquireMenuItemByName");
    AVMenuItem item = HostApp::instance().findMenuItem(text(name));
    if (item != nullptr) {
        ++item->refs;
    }
    return item;
}

void AVMenubarAddMenu(AVMenubar menubar, AVMenu menu, ASInt32 position) {
    required(menubar, "AVMenubarAddMenu");
    // The bar takes its own reference, apart from the caller's. Both handles are checked before
    // the count or the list changes, so a null one leaves them as they were.
    ++required(menu, "AVMenubarAddMenu")->refs;
    insertAt(menubar->menus, menu, position);
}

AVMenu AVMenuNew(const char* title, const char* name, ExtensionID owner) {
    return HostApp::instance().newMenu(text(title), text(name), owner);
}

// Only lowers the count, and not below zero; the record stays in the host's list even at zero.
// Null is accepted.
void AVMenuRelease(AVMenu menu) {
    if (menu != nullptr && menu->refs > 0) {
        --menu->refs;
    }
}

// The menu's list takes a reference of its own, so the caller's still has to be released
// separately.
void AVMenuAddMenuItem(AVMenu menu, AVMenuItem item, ASInt32 position) {
    required(menu, "AVMenuAddMenuItem");
    ++required(item, "AVMenuAddMenuItem")->refs;
    insertAt(menu->items, item, position);
}

// The unnamed parameters are accepted for the table's signature and ignored. A submenu gains a
// reference on behalf of the new item.
AVMenuItem AVMenuItemNew(const char* title, const char* name, AVMenu submenu, ASBool, char, ASUns8,
                         AVIcon, ExtensionID owner) {
    AVMenuItem item = HostApp::instance().newMenuItem(text(title), text(name), submenu, owner);
    if (submenu != nullptr) {
        ++submenu->refs;
    }
    return item;
}

void AVMenuItemRelease(AVMenuItem item) {
    if (item != nullptr && item->refs > 0) {
        --item->refs;
    }
}

void AVMenuItemSetExecuteProc(AVMenuItem item, ASCallback proc, void* clientData) {
    // The handle check happens here, before either field is written, so the next line can use item
    // directly. Procedure and client data are set as a pair.
    required(item, "AVMenuItemSetExecuteProc")->execute = proc;
    item->executeData = clientData;
}

void AVMenuItemSetComputeEnabledProc(AVMenuItem item, AVComputeEnabledProc proc, void* clientData) {
    required(item, "AVMenuItemSetComputeEnabledProc")->computeEnabled = proc;
    item->computeEnabledData = clientData;
}

// An item without a submenu gives null; otherwise the caller receives a counted reference to
// release with AVMenuRelease.
AVMenu AVMenuItemAcquireSubmenu(AVMenuItem item) {
    AVMenu submenu = required(item, "AVMenuItemAcquireSubmenu")->submenu;
    if (submenu != nullptr) {
        ++submenu->refs;
    }
    return submenu;
}

// The unnamed pointer argument is ignored. The host owns the record, and AVWindowDestroy removes
// it.
AVWindow AVWindowNewFromPlatformThing(ASInt32 layer, ASUns32 flags, void*, ExtensionID owner,
                                      HWND platformThing) {
    return HostApp::instance().newWindow({layer, flags, owner, platformThing});
}

void AVWindowDestroy(AVWindow window) {
    HostApp::instance().destroyWindow(window);
}

// The window is not remembered: the host keeps a depth, so calls may nest and each needs its own
// AVAppEndModal.
void AVAppBeginModal(AVWindow window) {
    HostApp::instance().beginModal(window);
}

void AVAppEndModal() {
    HostApp::instance().endModal();
}

AVCursor AVSysGetStandardCursor(ASInt32 cursorId) {
    return HostApp::instance().standardCursor(cursorId);
}

AVCursor AVSysGetCursor() {
    return HostApp::instance().cursor();
}

void AVSysSetCursor(AVCursor cursor) {
    HostApp::instance().setCursor(cursor);
}

// The client data must be passed back unchanged to the monitor's procedures, which cast it to
// HostApp. A caller that passes null gets just the procedures.
ASProgressMonitor AVAppGetDocProgressMonitor(void** clientData) {
    if (clientData != nullptr) {
        *clientData = &HostApp::instance();
    }
    return &progressMonitor;
}

}  // namespace viewer::hostops
