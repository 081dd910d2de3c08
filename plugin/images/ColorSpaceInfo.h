// What the plug-in knows about an image's colour space: its family, and for ICCBased and
// Indexed spaces the device family and base family they stand for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/images/ColorKind.h"
#include "sdk/CoreTypes.h"

// Host atoms of the nine family names, process-wide.
struct FamilyAtoms {
    ASAtom deviceCMYK = ASAtomNull;
    ASAtom lab = ASAtomNull;
    ASAtom calRGB = ASAtomNull;
    ASAtom deviceGray = ASAtomNull;
    ASAtom calGray = ASAtomNull;
    ASAtom indexed = ASAtomNull;
    ASAtom deviceRGB = ASAtomNull;
    ASAtom iccBased = ASAtomNull;
    ASAtom separation = ASAtomNull;
};
const FamilyAtoms& familyAtoms();

// The lookup table of an Indexed space: hival + 1 entries of one byte per base component.
struct ColorTable {
    std::vector<std::uint8_t> bytes;
    int entryCount = 0;      // hival + 1
    int baseComponents = 0;  // bytes per entry
};

class ColorSpaceInfo {
  public:
    ColorSpaceInfo();  // refreshes familyAtoms()
    virtual ~ColorSpaceInfo() = default;
    ColorSpaceInfo(const ColorSpaceInfo&) = default;
    ColorSpaceInfo& operator=(const ColorSpaceInfo&) = default;

    void classify(PDEColorSpace space);
    int componentCount() const;
    // Indexed only. Throws the host's exception kASErrBadPDF for a table larger than a PDF
    // allows (more than 256 entries, or more than 32 components).
    ColorTable readColorTable() const;
    std::string colorModeName() const;

    ColorKind kind = ColorKind::Unknown;
    PDEColorSpace colorSpace = nullptr;  // null for a stencil mask
    ColorKind iccDeviceKind = ColorKind::Unknown;
    ColorKind baseKind = ColorKind::Unknown;
    // An Indexed space over a base that `kind` does not cover is Unknown as a whole; the
    // writers still put its indices through the colour table into that base. For such a space
    // indexedOverOtherBase is set and otherBaseKind is the base's family: DeviceGray, CalGray
    // or Separation, and Unknown for DeviceN and anything else.
    bool indexedOverOtherBase = false;
    ColorKind otherBaseKind = ColorKind::Unknown;
};
