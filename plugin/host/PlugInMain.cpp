// The plug-in's entry point and handshake: the only way the host reaches the plug-in.
#include "plugin/host/HostServices.h"
#include "plugin/host/Lifecycle.h"
#include "sdk/HostCalls.h"

namespace {

// PlugInMain gives the host setup, setup gives it handshake, and handshake gives it the four
// lifecycle callbacks, so each stage is reached through the one before. They share hostServices():
// setup stores the extension ID there, and handshake reads it to wrap its callbacks. Both refuse
// any version but kHandshakeV0200, and a null data block.
ASBool handshake(ASUns32 handshakeVersion, void* data) {
    if (handshakeVersion != kHandshakeV0200 || data == nullptr) {
        return kASFalse;
    }
    auto* hs = static_cast<PIHandshakeData_V0200*>(data);
    ExtensionID ext = hostServices().extensionID;
    hs->extensionName = ASAtomFromString("KLOV:Orlenta");
    hs->exportHFTsCallback = sdk::makeCallback(ext, &exportTables);
    hs->importReplaceAndRegisterCallback = sdk::makeCallback(ext, &importReplaceAndRegister);
    hs->initCallback = sdk::makeCallback(ext, &initPlugin);
    hs->unloadCallback = sdk::makeCallback(ext, &unloadPlugin);
    return kASTrue;
}

ASBool setup(ASUns32 handshakeVersion, void* data) {
    auto* sdkData = static_cast<PISDKData_V0200*>(data);
    // The null test has to come before the read of the block's own version, which must agree with
    // the argument.
    if (handshakeVersion != kHandshakeV0200 || sdkData == nullptr ||
        sdkData->handshakeVersion != kHandshakeV0200) {
        return kASFalse;
    }
    HostServices& host = hostServices();
    host.extensionID = sdkData->extensionID;
    host.tables[HostTable::Core] = sdkData->coreHFT;
    host.versions[static_cast<int>(HostTable::Core)] = kHFTVersion2;
    // The ID, core table and version are stored before this call; if it fails, the host is never
    // given handshake.
    if (!acquireHostTables()) {
        return kASFalse;
    }
    sdkData->handshakeCallback = sdk::makeCallback(host.extensionID, &handshake);
    return kASTrue;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ASBool PlugInMain(ASUns32 appHandshakeVersion,
                                                                    ASUns32* handshakeVersion,
                                                                    PISetupSDKProc* setupProc,
                                                                    void* windowsData) {
    if (windowsData != nullptr) {
        const auto* win = static_cast<const PIWindowsData*>(windowsData);
        hostServices().mainWindow = win->mainWindow;
        hostServices().instance = win->instance;
    }
    // Answers with the lower of the two versions: an older host gets its own number back, which
    // setup then refuses.
    if (handshakeVersion != nullptr) {
        *handshakeVersion =
            appHandshakeVersion < kHandshakeV0200 ? appHandshakeVersion : kHandshakeV0200;
    }
    if (setupProc != nullptr) {
        *setupProc = &setup;
    }
    return kASTrue;
}
