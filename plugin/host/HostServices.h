// The host function tables acquired at setup, with what the handshake handed over: the
// plug-in's extension identifier and the host's main window. Process-wide.
#pragma once

#include "sdk/Handshake.h"
#include "sdk/Tables.h"

struct HostServices {
    HostTableSet tables;
    ASUns32 versions[static_cast<int>(HostTable::Count)] = {};
    ExtensionID extensionID = nullptr;
    HWND mainWindow = nullptr;
    HINSTANCE instance = nullptr;
};

HostServices& hostServices();

// Acquires the nine tables by name at version 4.0, in order; false as soon as one is missing.
bool acquireHostTables();
