// The lifecycle procedures the handshake hands to the host.
#pragma once

#include "sdk/CoreTypes.h"

ASBool exportTables();
ASBool importReplaceAndRegister();
ASBool initPlugin();
ASBool unloadPlugin();

// The refusal shown on a host that is too old or cannot edit.
constexpr const char kRefusalMessage[] =
    "Orlenta plug-in works only under Adobe Acrobat version 4.0 and higher";
