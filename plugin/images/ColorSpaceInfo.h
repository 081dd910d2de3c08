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
    ColorTable readColorTable() const;  // Indexed only
    std::string colorModeName() const;

    ColorKind kind = ColorKind::Unknown;
    PDEColorSpace colorSpace = nullptr;  // null for a stencil mask
    ColorKind iccDeviceKind = ColorKind::Unknown;
    ColorKind baseKind = ColorKind::Unknown;
};
