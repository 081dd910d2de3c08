// What the host application reports about itself and offers to plug-ins. The defaults are a
// 4.0 host that can edit; tests and the command line change them to see how plug-ins react.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "sdk/CoreTypes.h"
#include "sdk/Handshake.h"
#include "sdk/Tables.h"
#include "viewer/pdf/DecodeLimits.h"

namespace viewer {

struct HostConfig {
    ASInt16 versionMajor = 4;
    ASInt16 versionMinor = 0;
    bool canEdit = true;
    ASUns32 handshakeVersion = kHandshakeV0200;
    // Highest version each table is served at, by table name; tables not listed are served at
    // 4.0. A plug-in asking for a higher version gets no table.
    std::map<std::string, ASUns32> tableVersions;
    // Whether the menu bar starts with an "Extensions" menu of its own.
    bool extensionsMenu = false;
    // Whether the help menu has the "AboutExtensions" item with its submenu.
    bool aboutExtensionsMenu = true;
    // Alerts and message boxes are echoed on standard error.
    bool echoAlerts = true;
    // How much one document may make the PDF layer decode; set for the process when the host
    // starts.
    pdf::DecodeLimits limits;
    // Threads that decode the images the plug-in will read next, and the memory their
    // decoded samples may take; 0 workers decode every image when it is read.
    int decodeWorkers = defaultDecodeWorkers();
    std::uint64_t decodePoolBytes = std::uint64_t{256} << 20;
    // Bytes of the smallest image decoded ahead.
    std::uint64_t decodeAheadSmallest = defaultDecodeAheadSmallest();

    // ORLENTA_DECODE_WORKERS when set to a count, else the processors this process may use,
    // at most 8.
    static int defaultDecodeWorkers();
    // ORLENTA_DECODE_AHEAD_SMALLEST when set to a count of bytes (tests decode even their
    // small images ahead), else 32 KiB.
    static std::uint64_t defaultDecodeAheadSmallest();
};

}  // namespace viewer
