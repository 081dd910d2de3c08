/*
 * Chooses how an image's samples become RGB and gives the component counts that go with that
 * choice. The colour space kind decides first; ICCBased and Indexed spaces are resolved further,
 * by their device kind or base. The thumbnail renderer compares the sample count with the image's
 * own component count and treats a mismatch as Unrenderable, so the two switches on the path must
 * stay in step with the choice.
 */
#include "plugin/render/RenderPath.h"

namespace {

RenderPath deviceFamilyPath(ColorKind device) {
    switch (device) {
        case ColorKind::DeviceGray:
            return RenderPath::Gray;
        case ColorKind::DeviceRGB:
            return RenderPath::Rgb;
        case ColorKind::DeviceCMYK:
            return RenderPath::Cmyk;
        default:
            return RenderPath::Unrenderable;
    }
}

// An Indexed path is named after the colours in its table, not its samples. Gray bases have no
// such path and end as Unrenderable.
RenderPath indexedPath(const ColorSpaceInfo& info) {
    switch (info.baseKind) {
        case ColorKind::DeviceRGB:
        case ColorKind::CalRGB:
            return RenderPath::IndexedRgb;
        case ColorKind::DeviceCMYK:
            return RenderPath::IndexedCmyk;
        case ColorKind::Lab:
            return RenderPath::IndexedLab;
        case ColorKind::ICCBased:
            if (info.iccDeviceKind == ColorKind::DeviceRGB) {
                return RenderPath::IndexedRgb;
            }
            if (info.iccDeviceKind == ColorKind::DeviceCMYK) {
                return RenderPath::IndexedCmyk;
            }
            return RenderPath::Unrenderable;
        default:
            return RenderPath::Unrenderable;
    }
}

}  // namespace

RenderPath renderPathFor(const ColorSpaceInfo& info) {
    switch (info.kind) {
        case ColorKind::DeviceGray:
        case ColorKind::CalGray:
            return RenderPath::Gray;
        case ColorKind::Separation:
            return RenderPath::InvertedGray;
        case ColorKind::DeviceRGB:
        case ColorKind::CalRGB:
            return RenderPath::Rgb;
        case ColorKind::DeviceCMYK:
            return RenderPath::Cmyk;
        case ColorKind::Lab:
            return RenderPath::Lab;
        case ColorKind::ICCBased:
            return deviceFamilyPath(info.iccDeviceKind);
        case ColorKind::Indexed:
            return indexedPath(info);
        case ColorKind::Unknown:
            return RenderPath::Unrenderable;
    }
    // Reached only by a value that no case names.
    return RenderPath::Unrenderable;
}

int sampleComponents(RenderPath path) {
    switch (path) {
        case RenderPath::Rgb:
        case RenderPath::Lab:
            return 3;
        case RenderPath::Cmyk:
            return 4;
        case RenderPath::Unrenderable:
            return 0;
        // Gray paths, and Indexed ones, whose single sample is a table index: IndexedCmyk has 1
        // here but 4 in tableComponents.
        default:
            return 1;
    }
}

int tableComponents(RenderPath path) {
    switch (path) {
        case RenderPath::IndexedRgb:
        case RenderPath::IndexedLab:
            return 3;
        case RenderPath::IndexedCmyk:
            return 4;
        // Zero also tells the renderer to load no palette and to scale the averaged samples.
        default:
            return 0;
    }
}
