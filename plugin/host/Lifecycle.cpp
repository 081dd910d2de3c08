/*
 * Decides at startup whether the host is usable and, if so, connects the plug-in to it. The work
 * is in initPlugin, which needs the extension identifier and instance already stored in
 * hostServices(); the other procedures only report success.
 */
#include "plugin/host/Lifecycle.h"

#include <cstdint>

#include "plugin/host/HostServices.h"
#include "plugin/host/Menus.h"
#include "plugin/host/Notifications.h"
#include "plugin/resources/ToolWindowResources.h"
#include "plugin/settings/SettingsStore.h"
#include "sdk/HostCalls.h"

namespace {

void showRefusal() {
    AVAlert(kAVIconError, kRefusalMessage, "OK", nullptr, nullptr, kASTrue);
}

bool hostCanEdit() {
    auto answer = reinterpret_cast<std::uintptr_t>(ASGetConfiguration(ASAtomFromString("CanEdit")));
    // Only the low 16 bits of the answer count: 0x10000 reads as no, 1 as yes.
    return (answer & 0xFFFF) != 0;
}

}  // namespace

ASBool exportTables() {
    return kASTrue;
}

ASBool importReplaceAndRegister() {
    return kASTrue;
}

ASBool initPlugin() {
    ASInt16 major = 0, minor = 0;
    AVAppGetVersion(&major, &minor);
    // This test comes before any registration, so a refused start leaves no notification or menu
    // behind.
    if (major < 4 || !hostCanEdit()) {
        showRefusal();
        return kASFalse;
    }
    ExtensionID ext = hostServices().extensionID;
    AVAppRegisterNotification(kAVAppDidInitialize, ext, sdk::makeCallback(ext, &onHostStarted),
                              nullptr);
    AVAppRegisterNotification(kAVAppWillQuit, ext, sdk::makeCallback(ext, &onHostQuitting),
                              nullptr);
    registerToolWindowResources(hostServices().instance);
    buildMenus();
    // The colour conversion tables are constants compiled in: nothing to fill.
    loadSettings();
    return kASTrue;
}

ASBool unloadPlugin() {
    return kASTrue;
}
