#include "plugin/images/ColorSpaceInfo.h"

#include "sdk/HostCalls.h"

namespace {

// What a PDF allows: indices of at most 8 bits, and at most 32 colour components.
constexpr ASInt32 kMaxHival = 255;
constexpr ASInt32 kMaxBaseComponents = 32;

FamilyAtoms atoms;

ASAtom atomFor(const char* name) {
    ASAtom atom = ASAtomNull;
    if (!ASAtomExistsForString(name, &atom)) {
        atom = ASAtomFromString(name);
    }
    return atom;
}

void refreshFamilyAtoms() {
    atoms.deviceCMYK = atomFor("DeviceCMYK");
    atoms.lab = atomFor("Lab");
    atoms.calRGB = atomFor("CalRGB");
    atoms.deviceGray = atomFor("DeviceGray");
    atoms.calGray = atomFor("CalGray");
    atoms.indexed = atomFor("Indexed");
    atoms.deviceRGB = atomFor("DeviceRGB");
    atoms.iccBased = atomFor("ICCBased");
    atoms.separation = atomFor("Separation");
}

ColorKind familyKind(ASAtom family) {
    const FamilyAtoms& a = atoms;
    const std::pair<ASAtom, ColorKind> order[] = {
        {a.separation, ColorKind::Separation},
        {a.deviceGray, ColorKind::DeviceGray},
        {a.deviceRGB, ColorKind::DeviceRGB},
        {a.deviceCMYK, ColorKind::DeviceCMYK},
        {a.calGray, ColorKind::CalGray},
        {a.calRGB, ColorKind::CalRGB},
        {a.lab, ColorKind::Lab},
        {a.iccBased, ColorKind::ICCBased},
        {a.indexed, ColorKind::Indexed},
    };
    for (const auto& [atom, kind] : order) {
        if (family != ASAtomNull && family == atom) {
            return kind;
        }
    }
    return ColorKind::Unknown;
}

// The bases an Indexed space may have, in the order they are tested.
ColorKind indexedBaseKind(ASAtom base) {
    const FamilyAtoms& a = atoms;
    const std::pair<ASAtom, ColorKind> order[] = {
        {a.deviceRGB, ColorKind::DeviceRGB},   {a.calRGB, ColorKind::CalRGB},
        {a.deviceCMYK, ColorKind::DeviceCMYK}, {a.lab, ColorKind::Lab},
        {a.iccBased, ColorKind::ICCBased},
    };
    for (const auto& [atom, kind] : order) {
        if (base != ASAtomNull && base == atom) {
            return kind;
        }
    }
    return ColorKind::Unknown;
}

// The bases of an Indexed space that classification leaves Unknown, as far as the writers
// tell them apart.
ColorKind otherIndexedBaseKind(ASAtom base) {
    const FamilyAtoms& a = atoms;
    const std::pair<ASAtom, ColorKind> order[] = {
        {a.deviceGray, ColorKind::DeviceGray},
        {a.calGray, ColorKind::CalGray},
        {a.separation, ColorKind::Separation},
    };
    for (const auto& [atom, kind] : order) {
        if (base != ASAtomNull && base == atom) {
            return kind;
        }
    }
    return ColorKind::Unknown;
}

// The device family an ICC profile's component count stands for.
ColorKind deviceKindOf(ASInt32 components, bool grayAllowed) {
    switch (components) {
        case 1:
            return grayAllowed ? ColorKind::DeviceGray : ColorKind::Unknown;
        case 3:
            return ColorKind::DeviceRGB;
        case 4:
            return ColorKind::DeviceCMYK;
        default:
            return ColorKind::Unknown;
    }
}

}  // namespace

const FamilyAtoms& familyAtoms() {
    return atoms;
}

// Refreshed on every construction: the host may have been restarted with other atom numbers
// (tests do this), and the calls are cheap.
ColorSpaceInfo::ColorSpaceInfo() {
    refreshFamilyAtoms();
}

void ColorSpaceInfo::classify(PDEColorSpace space) {
    colorSpace = space;
    kind = ColorKind::Unknown;
    iccDeviceKind = ColorKind::Unknown;
    baseKind = ColorKind::Unknown;
    indexedOverOtherBase = false;
    otherBaseKind = ColorKind::Unknown;
    if (space == nullptr) {
        return;
    }
    kind = familyKind(PDEColorSpaceGetName(space));
    if (kind == ColorKind::ICCBased) {
        iccDeviceKind = deviceKindOf(PDEColorSpaceGetNumComps(space), true);
    } else if (kind == ColorKind::Indexed) {
        const ASAtom base = PDEColorSpaceGetBase(space);
        baseKind = indexedBaseKind(base);
        if (baseKind == ColorKind::Unknown) {
            kind = ColorKind::Unknown;
            indexedOverOtherBase = true;
            otherBaseKind = otherIndexedBaseKind(base);
        } else if (baseKind == ColorKind::ICCBased) {
            // A palette over gray is not supported, so one component stands for nothing.
            iccDeviceKind = deviceKindOf(PDEColorSpaceGetBaseNumComps(space), false);
        }
    }
}

int ColorSpaceInfo::componentCount() const {
    if (kind == ColorKind::DeviceGray) {
        return 1;
    }
    if (kind == ColorKind::Lab) {
        return 3;
    }
    // An image that was never classified (an inline image) has no space to ask about.
    if (colorSpace == nullptr) {
        return 0;
    }
    return PDEColorSpaceGetNumComps(colorSpace);
}

ColorTable ColorSpaceInfo::readColorTable() const {
    ColorTable table;
    if (colorSpace == nullptr) {
        return table;
    }
    const ASInt32 hival = PDEColorSpaceGetHiVal(colorSpace);
    const ASInt32 components = PDEColorSpaceGetBaseNumComps(colorSpace);
    // A damaged space gives an empty table rather than a request the host cannot fill.
    if (hival < 0 || components <= 0) {
        return table;
    }
    // The host fills (hival + 1) × components bytes: numbers past what a PDF allows would ask
    // for a block no real table needs.
    if (hival > kMaxHival || components > kMaxBaseComponents) {
        throw ASException(kASErrBadPDF,
                          "an Indexed colour space's table is larger than a PDF "
                          "allows");
    }
    table.entryCount = hival + 1;
    table.baseComponents = components;
    table.bytes.resize(static_cast<std::size_t>(table.entryCount) *
                       static_cast<std::size_t>(components));
    PDEColorSpaceGetCTable(colorSpace, table.bytes.data());
    return table;
}

std::string ColorSpaceInfo::colorModeName() const {
    switch (kind) {
        case ColorKind::Unknown:
            return "Unknown";
        case ColorKind::DeviceGray:
        case ColorKind::CalGray:
        case ColorKind::Separation:
            return "Grayscale";
        case ColorKind::DeviceRGB:
        case ColorKind::CalRGB:
            return "RGB";
        case ColorKind::DeviceCMYK:
            return "CMYK";
        case ColorKind::Lab:
            return "Lab";
        case ColorKind::ICCBased:
            switch (iccDeviceKind) {
                case ColorKind::DeviceGray:
                    return "Grayscale";
                case ColorKind::DeviceRGB:
                    return "RGB";
                case ColorKind::DeviceCMYK:
                    return "CMYK";
                default:
                    return "";
            }
        case ColorKind::Indexed:
            switch (baseKind) {
                case ColorKind::DeviceRGB:
                case ColorKind::CalRGB:
                    return "Indexed RGB";
                case ColorKind::DeviceCMYK:
                    return "CMYK";
                case ColorKind::Lab:
                    return "Lab";
                case ColorKind::ICCBased:
                    if (iccDeviceKind == ColorKind::DeviceRGB) {
                        return "Indexed RGB";
                    }
                    if (iccDeviceKind == ColorKind::DeviceCMYK) {
                        return "CMYK";
                    }
                    return "";
                default:
                    return "";
            }
    }
    return "";
}
