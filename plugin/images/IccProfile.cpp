/*
 * Fetches a profile in two host calls, first its length and then its bytes, after
 * hasIccColorSpace() has settled from the stored classification whether to ask at all.
 */
#include "plugin/images/IccProfile.h"

#include "sdk/HostCalls.h"

namespace {

bool deviceFamily(ColorKind kind) {
    return kind == ColorKind::DeviceGray || kind == ColorKind::DeviceRGB ||
           kind == ColorKind::DeviceCMYK;
}

}  // namespace

bool hasIccColorSpace(const PageImage& image) {
    const ColorSpaceInfo& info = image.colorSpaceInfo;
    // For an Indexed image iccDeviceKind describes the base; classify() leaves it Unknown for a
    // one-component base, so such a palette gets no profile.
    const bool icc = info.kind == ColorKind::ICCBased ||
                     (info.kind == ColorKind::Indexed && info.baseKind == ColorKind::ICCBased);
    return icc && deviceFamily(info.iccDeviceKind) && image.element != nullptr;
}

std::vector<std::uint8_t> readIccProfile(const PageImage& image) {
    if (!hasIccColorSpace(image)) {
        return {};
    }
    try {
        const ASUns32 length = PDEImageGetICCProfile(image.element, nullptr, 0);
        // Checked before the vector is sized, so an oversized length allocates nothing; exactly 64
        // MiB still passes.
        if (length == 0 || length > kMaxEmbeddedIccProfileBytes) {
            return {};
        }
        std::vector<std::uint8_t> bytes(length);
        if (PDEImageGetICCProfile(image.element, bytes.data(), length) != length) {
            return {};  // the host changed its mind: nothing half-given is embedded
        }
        return bytes;
    } catch (const ASException& e) {
        if (e.code() == kASErrNoSuchEntry) {
            return {};  // an older host: the files are written as they were before profiles
        }
        throw;
    }
}
