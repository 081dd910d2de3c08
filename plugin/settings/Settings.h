// The user's preferences: one process-wide record with its defaults, which every subsystem
// reads and the dialogs change in memory. loadSettings overlays the stored values at start;
// saveSettings writes them when the host quits.
#pragma once

#include <cstdint>
#include <string>

struct ToolWindowRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Settings {
    std::string outputFolder;
    std::int32_t outputFormat = 1;    // 0 PSD, 1 TIFF
    std::int32_t tiffByteOrder = 0;   // 0 little-endian (IBM PC), anything else big-endian
    std::int32_t embedThumbnail = 1;  // only 1 means on
    std::int32_t makeSubfolders = 1;  // only 1 means on
    // Batch also writes the images inside forms, and inline images; only 1 means on.
    std::int32_t extractForms = 0;
    std::int32_t extractInline = 0;
    // Batch compression: TIFF 1 Deflate, 2 LZW, 3 PackBits; PSD 1 RLE; anything else none.
    std::int32_t tiffCompression = 0;
    std::int32_t psdCompression = 0;
    bool toolWindowOpen = false;
    bool toolWindowCollapsed = false;
    ToolWindowRect toolWindowRect;
    std::int32_t toolWindowExpandedHeight = 100;
    std::uint8_t thumbnailMode = 0;  // 0 always, 1 never, 2 below the size limit
    std::int32_t thumbnailSizeLimit = 100;
    std::int32_t thumbnailSizeUnit = 0;  // 0 KB, 1 MB
    std::int32_t saveFormat = 1;         // 0 PSD, 1 TIFF
    std::int32_t saveTiffByteOrder = 0;  // 0 IBM PC, 1 Macintosh
    std::int32_t saveTiffThumbnail = 1;
    std::int32_t embedIccProfile = 1;  // only 1 means on: ICC-based images carry their profile
    std::int32_t writeAlpha = 0;       // only 1 means on: masks become an alpha channel
};

Settings& settings();
