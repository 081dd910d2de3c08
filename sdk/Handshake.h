// The plug-in handshake, version 2.0: the records the host and a plug-in exchange while the
// plug-in is loaded, and the shape of its one exported entry point.
#pragma once

#include "sdk/CoreTypes.h"
#include "sdk/Tables.h"

constexpr ASUns32 kHandshakeV0100 = 0x00010000;
constexpr ASUns32 kHandshakeV0200 = 0x00020000;

// Handed to the setup procedure. The plug-in reads the first three members and writes the last.
struct PISDKData_V0200 {
    ASUns32 handshakeVersion;
    ExtensionID extensionID;
    HFT coreHFT;
    ASCallback handshakeCallback;  // out: the plug-in's handshake procedure
};

// Filled in by the plug-in's handshake procedure.
struct PIHandshakeData_V0200 {
    ASUns32 handshakeVersion;
    ASAtom appName;        // in: the host's name
    ASAtom extensionName;  // out: the plug-in's registered name
    ASCallback exportHFTsCallback;
    ASCallback importReplaceAndRegisterCallback;
    ASCallback initCallback;
    ASCallback unloadCallback;
};

// The Windows-specific data the host passes to PlugInMain.
struct PIWindowsData {
    HWND mainWindow;     // the host's main window
    HINSTANCE instance;  // the plug-in module
};

// Procedures a plug-in hands back, wrapped in ASCallback records.
using PISetupSDKProc = ASBool (*)(ASUns32 handshakeVersion, void* sdkData);
using PIHandshakeProc = ASBool (*)(ASUns32 handshakeVersion, void* handshakeData);
using PIExportHFTsProc = ASBool (*)();
using PIImportReplaceAndRegisterProc = ASBool (*)();
using PIInitProc = ASBool (*)();
using PIUnloadProc = ASBool (*)();

// The only symbol a plug-in exports.
using PlugInMainProc = ASBool (*)(ASUns32 appHandshakeVersion, ASUns32* handshakeVersion,
                                  PISetupSDKProc* setupProc, void* windowsData);
constexpr const char kPlugInMainName[] = "PlugInMain";
