#include "plugin/images/PageImage.h"

#include "plugin/images/ImageList.h"
#include "sdk/HostCalls.h"

namespace {

// An image placed with no extent has no meaningful resolution; it is reported at the page's
// own 72 units per inch, which every output format can store.
constexpr std::int32_t kDegenerateResolution = 72;

std::int32_t effectiveResolution(std::int32_t pixels, double points) {
    if (!(points > 0)) {
        return kDegenerateResolution;
    }
    const std::int64_t scaled = static_cast<std::int64_t>(pixels) * 72;
    return snapResolution(static_cast<double>(scaled) / points);
}

// Components whose decode pair maps the largest sample to the smallest value: (1, 0), or for
// an Indexed image (2^bits - 1, 0).
std::uint32_t invertedDecodeComponents(const PDEImageAttrs& attrs, ColorKind kind) {
    if ((attrs.flags & kPDEImageHasDecode) == 0) {
        return 0;
    }
    ASFixed top = kASFixedOne;
    if (kind == ColorKind::Indexed && attrs.bitsPerComponent >= 1 && attrs.bitsPerComponent <= 8) {
        top = static_cast<ASFixed>(((1 << attrs.bitsPerComponent) - 1) * kASFixedOne);
    }
    std::uint32_t inverted = 0;
    for (int c = 0; c < 4; ++c) {
        if (attrs.decode[2 * c] == top && attrs.decode[2 * c + 1] == 0) {
            inverted |= 1u << c;
        }
    }
    return inverted;
}

}  // namespace

bool PageImage::readAttributes(PDEElement image) {
    return readAttributes(ImageDraw{image, false, {}}, false);
}

bool PageImage::readAttributes(const ImageDraw& draw, bool acceptInline) {
    const PDEElement image = draw.element;
    element = image;
    PDEImageAttrs attrs{};
    PDEImageGetAttrs(image, &attrs, sizeof(attrs));
    width = attrs.width;
    height = attrs.height;
    bitsPerComponent = attrs.bitsPerComponent;
    if ((attrs.flags & kPDEImageExternal) == 0 && !acceptInline) {
        return false;
    }

    ASFixedMatrix matrix{};
    PDEElementGetMatrix(image, &matrix);
    // On the page the host's matrix is the placement itself, as it always was; inside forms
    // it is in form space and the forms' matrices follow.
    const PlacedSize placed =
        draw.inForm ? placedSize(concat(toPlacement(matrix), draw.formToPage)) : placedSize(matrix);
    xResolution = effectiveResolution(width, placed.width);
    yResolution = effectiveResolution(height, placed.height);
    const std::int64_t difference = static_cast<std::int64_t>(xResolution) - yResolution;
    if (difference >= -3 && difference <= 3) {
        yResolution = xResolution;
    }

    if ((attrs.flags & kPDEImageIsMask) != 0) {
        colorSpaceInfo.kind = ColorKind::DeviceGray;
    } else {
        colorSpaceInfo.classify(PDEImageGetColorSpace(image));
    }
    invertedComponents = invertedDecodeComponents(attrs, colorSpaceInfo.kind);
    return true;
}
