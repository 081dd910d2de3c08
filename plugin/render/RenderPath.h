// How the renderer reaches RGB from an image's colour space.
#pragma once

#include "plugin/images/ColorSpaceInfo.h"

enum class RenderPath {
    Gray,
    InvertedGray,  // Separation: 0 is no ink
    Rgb,
    Cmyk,
    Lab,
    IndexedRgb,
    IndexedCmyk,
    IndexedLab,
    Unrenderable,
};

RenderPath renderPathFor(const ColorSpaceInfo& info);
// Components per pixel of the image's samples on this path (an Indexed image has one).
int sampleComponents(RenderPath path);
// Colour-table bytes a path reads per entry; 0 for paths without a table.
int tableComponents(RenderPath path);
