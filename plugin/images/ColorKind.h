// The colour-space families the plug-in tells apart. The values are fixed: they are stored
// in ColorSpaceInfo and tested by number by the renderer and the writers.
#pragma once

#include <cstdint>

enum class ColorKind : std::uint8_t {
    Unknown = 0,
    DeviceGray = 1,
    DeviceRGB = 2,
    DeviceCMYK = 3,
    CalGray = 4,
    CalRGB = 5,
    Lab = 6,
    ICCBased = 7,
    Indexed = 8,
    Separation = 9,
};
