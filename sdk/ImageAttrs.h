// The attribute record of an image element (PDEImageGetAttrs). Its size is part of the
// contract: callers pass sizeof(PDEImageAttrs), 52 bytes.
#pragma once

#include "sdk/CoreTypes.h"

enum PDEImageAttrFlags : ASUns32 {
    kPDEImageExternal = 1,     // an image XObject; clear for inline image data
    kPDEImageIsMask = 2,       // a stencil image mask: 1 bit, no colour space
    kPDEImageHasDecode = 4,    // decode[] holds the image's /Decode array
    kPDEImageInterpolate = 8,  // /Interpolate true
};

struct PDEImageAttrs {
    ASUns32 flags;  // PDEImageAttrFlags
    ASInt32 width;
    ASInt32 height;
    ASInt32 bitsPerComponent;
    // The /Decode array as (min, max) pairs in 16.16, for the first four components. Only
    // meaningful with kPDEImageHasDecode; otherwise every pair is the default (0, 1).
    ASFixed decode[8];
    ASAtom intent;  // rendering intent, ASAtomNull when absent
    ASUns16 reserved;
};

static_assert(sizeof(PDEImageAttrs) == 52, "the attribute record is 52 bytes");
