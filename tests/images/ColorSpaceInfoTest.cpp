/*
 * Checks how a PDF colour space is sorted into a kind, which mode name and component count follow
 * from it, and how an indexed palette is read. A test describes a space in a FakeColorSpaceSpec,
 * registers it with FakeHost, passes the handle to classify and then looks at the ColorSpaceInfo.
 * The FakeHost has to exist before the first ColorSpaceInfo, because construction already asks the
 * host for atoms. FakeHost also records the calls it receives, and clearCalls drops those made
 * during setup so that the checks cover only the step under test.
 */
#include "plugin/images/ColorSpaceInfo.h"

#include <gtest/gtest.h>

#include "tests/support/FakeHost.h"

namespace {

// One space and what classify should make of it. iccDeviceKind is the device family standing in
// for an ICC profile, whether the space itself or the base of a palette; baseKind is set for
// Indexed spaces only.
struct ClassifyCase {
    FakeColorSpaceSpec space;
    ColorKind kind;
    ColorKind iccDeviceKind;
    ColorKind baseKind;
    const char* modeName;
};

// Lets googletest print a failing case as readable text; it finds this operator through the
// namespace of ClassifyCase.
std::ostream& operator<<(std::ostream& os, const ClassifyCase& c) {
    return os << c.space.name << " " << c.space.components << " over " << c.space.base << " "
              << c.space.baseComponents;
}

using K = ColorKind;

FakeColorSpaceSpec space(std::string name, int components) {
    return {name, components};
}
// The palette has hival 1 and no bytes, which is enough here because classification depends on the
// family names and component counts, not on the table.
FakeColorSpaceSpec indexed(std::string base, int baseComponents) {
    return {"Indexed", 1, std::move(base), baseComponents, 1, {}};
}

class Classify : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(Classify, SetsKindSubKindsAndModeName) {
    FakeHost host;
    const ClassifyCase& c = GetParam();
    PDEColorSpace handle = host.addColorSpace(c.space);
    ColorSpaceInfo info;
    info.classify(handle);
    EXPECT_EQ(info.colorSpace, handle);
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.iccDeviceKind, c.iccDeviceKind);
    EXPECT_EQ(info.baseKind, c.baseKind);
    EXPECT_EQ(info.colorModeName(), c.modeName);
}

// An ICC profile is judged by its component count: 1 is gray, 3 RGB and 4 CMYK, while 2 keeps the
// kind ICCBased with an empty mode name, not "Unknown". The prefix "Indexed" appears only over RGB
// bases, so a CMYK palette is named plain "CMYK". A one-component ICC base stays Indexed, whereas
// DeviceGray, CalGray and Separation bases turn the whole space Unknown.
INSTANTIATE_TEST_SUITE_P(
    EveryFamily, Classify,
    ::testing::Values(
        ClassifyCase{space("DeviceGray", 1), K::DeviceGray, K::Unknown, K::Unknown, "Grayscale"},
        ClassifyCase{space("DeviceRGB", 3), K::DeviceRGB, K::Unknown, K::Unknown, "RGB"},
        ClassifyCase{space("DeviceCMYK", 4), K::DeviceCMYK, K::Unknown, K::Unknown, "CMYK"},
        ClassifyCase{space("CalGray", 1), K::CalGray, K::Unknown, K::Unknown, "Grayscale"},
        ClassifyCase{space("CalRGB", 3), K::CalRGB, K::Unknown, K::Unknown, "RGB"},
        ClassifyCase{space("Lab", 3), K::Lab, K::Unknown, K::Unknown, "Lab"},
        ClassifyCase{space("Separation", 1), K::Separation, K::Unknown, K::Unknown, "Grayscale"},
        ClassifyCase{space("ICCBased", 1), K::ICCBased, K::DeviceGray, K::Unknown, "Grayscale"},
        ClassifyCase{space("ICCBased", 2), K::ICCBased, K::Unknown, K::Unknown, ""},
        ClassifyCase{space("ICCBased", 3), K::ICCBased, K::DeviceRGB, K::Unknown, "RGB"},
        ClassifyCase{space("ICCBased", 4), K::ICCBased, K::DeviceCMYK, K::Unknown, "CMYK"},
        ClassifyCase{indexed("DeviceRGB", 3), K::Indexed, K::Unknown, K::DeviceRGB, "Indexed RGB"},
        ClassifyCase{indexed("CalRGB", 3), K::Indexed, K::Unknown, K::CalRGB, "Indexed RGB"},
        ClassifyCase{indexed("DeviceCMYK", 4), K::Indexed, K::Unknown, K::DeviceCMYK, "CMYK"},
        ClassifyCase{indexed("Lab", 3), K::Indexed, K::Unknown, K::Lab, "Lab"},
        ClassifyCase{indexed("ICCBased", 3), K::Indexed, K::DeviceRGB, K::ICCBased, "Indexed RGB"},
        ClassifyCase{indexed("ICCBased", 4), K::Indexed, K::DeviceCMYK, K::ICCBased, "CMYK"},
        ClassifyCase{indexed("ICCBased", 1), K::Indexed, K::Unknown, K::ICCBased, ""},
        ClassifyCase{indexed("DeviceGray", 1), K::Unknown, K::Unknown, K::Unknown, "Unknown"},
        ClassifyCase{indexed("CalGray", 1), K::Unknown, K::Unknown, K::Unknown, "Unknown"},
        ClassifyCase{indexed("Separation", 1), K::Unknown, K::Unknown, K::Unknown, "Unknown"},
        ClassifyCase{space("DeviceN", 3), K::Unknown, K::Unknown, K::Unknown, "Unknown"},
        ClassifyCase{space("Pattern", 0), K::Unknown, K::Unknown, K::Unknown, "Unknown"}));

TEST(ColorSpaceInfo, ConstructionStartsUnknownAndRefreshesAtomsInOrder) {
    FakeHost host;
    host.atom("Lab");  // an atom the host already has is looked up, not created
    ColorSpaceInfo info;
    EXPECT_EQ(info.kind, ColorKind::Unknown);
    EXPECT_EQ(info.colorSpace, nullptr);
    EXPECT_EQ(host.count("ASAtomExistsForString"), 9);
    // Nine family names are looked up and Lab is already there, so 9 - 1 = 8 are created.
    EXPECT_EQ(host.count("ASAtomFromString"), 8);
    EXPECT_EQ(familyAtoms().lab, host.atom("Lab"));
    EXPECT_EQ(familyAtoms().separation, host.atom("Separation"));
}

TEST(ColorSpaceInfo, LaterConstructionsLeaveTheAtomsUnchanged) {
    FakeHost host;
    ColorSpaceInfo first;
    // This is a copy, so a later construction that changed the shared atoms would show up in the
    // comparisons.
    const FamilyAtoms atoms = familyAtoms();
    for (int i = 0; i < 5; ++i) {
        ColorSpaceInfo another;
    }
    EXPECT_EQ(familyAtoms().deviceCMYK, atoms.deviceCMYK);
    EXPECT_EQ(familyAtoms().iccBased, atoms.iccBased);
    EXPECT_EQ(familyAtoms().separation, atoms.separation);
    EXPECT_EQ(host.count("ASAtomFromString"), 9);  // created once, found afterwards
}

// For these kinds the count follows from the kind alone. The stencil mask depends on that, since
// it has no colour space handle to ask the host about.
TEST(ColorSpaceInfo, GrayAndLabCountComponentsWithoutAskingTheHost) {
    FakeHost host;
    PDEColorSpace lab = host.addColorSpace(space("Lab", 3));
    ColorSpaceInfo labInfo;
    labInfo.classify(lab);
    ColorSpaceInfo mask;  // a stencil mask: gray without a colour space
    mask.kind = ColorKind::DeviceGray;
    host.clearCalls();
    EXPECT_EQ(labInfo.componentCount(), 3);
    EXPECT_EQ(mask.componentCount(), 1);
    EXPECT_EQ(mask.colorModeName(), "Grayscale");
    EXPECT_TRUE(host.calls().empty());
}

// DeviceN is classified as Unknown but still has a handle, so the host can be asked and its 5
// components are reported.
TEST(ColorSpaceInfo, OtherKindsAskTheHostForTheirComponentCount) {
    FakeHost host;
    ColorSpaceInfo separation;
    separation.classify(host.addColorSpace(space("Separation", 1)));
    ColorSpaceInfo deviceN;
    deviceN.classify(host.addColorSpace(space("DeviceN", 5)));
    host.clearCalls();
    EXPECT_EQ(separation.componentCount(), 1);
    EXPECT_EQ(deviceN.componentCount(), 5);
    EXPECT_EQ(host.count("PDEColorSpaceGetNumComps"), 2);
}

// The kind is Unknown here as it is for DeviceN, but there is no handle, so the count is 0 and the
// host is not called.
TEST(ColorSpaceInfo, AnUnclassifiedImageHasNoComponents) {
    FakeHost host;
    ColorSpaceInfo info;
    host.clearCalls();
    EXPECT_EQ(info.componentCount(), 0);
    EXPECT_TRUE(host.calls().empty());
}

// length is baseComponents × (hival + 1), as hival is the highest index and not the number of
// entries: 4 × 16 = 64 for the CMYK case.
struct TableCase {
    std::string base;
    int baseComponents;
    int hival;
    std::size_t length;
};

class ReadColorTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(ReadColorTable, HoldsHivalPlusOneEntries) {
    FakeHost host;
    const TableCase& c = GetParam();
    std::vector<std::uint8_t> bytes(c.length);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Neighbouring bytes differ, so a table read with a shift would not match. Values wrap at
        // 256: byte 37 is 259 - 256 = 3.
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    ColorSpaceInfo info;
    info.classify(host.addColorSpace({"Indexed", 1, c.base, c.baseComponents, c.hival, bytes}));
    const ColorTable table = info.readColorTable();
    EXPECT_EQ(table.bytes.size(), c.length);
    EXPECT_EQ(table.entryCount, c.hival + 1);
    EXPECT_EQ(table.baseComponents, c.baseComponents);
    EXPECT_EQ(table.bytes, bytes);
    // entry i starts at byte components × i
    EXPECT_EQ(table.bytes[static_cast<std::size_t>(c.baseComponents) * 5],
              static_cast<std::uint8_t>(c.baseComponents * 5 * 7));
}

INSTANTIATE_TEST_SUITE_P(Lengths, ReadColorTable,
                         ::testing::Values(TableCase{"DeviceCMYK", 4, 15, 64},
                                           TableCase{"DeviceRGB", 3, 255, 768},
                                           TableCase{"Lab", 3, 7, 24}));

// The kind alone cannot tell such a palette from a plain unsupported space, so
// indexedOverOtherBase marks it and otherBaseKind names the base. Over DeviceN both kinds are
// Unknown and only the flag tells them apart.
TEST(ColorSpaceInfo, IndexedOverAnUnsupportedBaseIsUnknownAndKeepsItsBaseForTheWriters) {
    FakeHost host;
    const std::pair<const char*, ColorKind> bases[] = {
        {"DeviceGray", ColorKind::DeviceGray},
        {"CalGray", ColorKind::CalGray},
        {"Separation", ColorKind::Separation},
        {"DeviceN", ColorKind::Unknown},
    };
    for (const auto& [base, kind] : bases) {
        ColorSpaceInfo info;
        info.classify(host.addColorSpace(indexed(base, 1)));
        EXPECT_EQ(info.kind, ColorKind::Unknown) << base;
        EXPECT_EQ(info.colorModeName(), "Unknown") << base;
        EXPECT_TRUE(info.indexedOverOtherBase) << base;
        EXPECT_EQ(info.otherBaseKind, kind) << base;
        // Classifying again, as another space, clears what the last one left.
        info.classify(host.addColorSpace(space("DeviceN", 2)));
        EXPECT_FALSE(info.indexedOverOtherBase) << base;
    }
    ColorSpaceInfo rgbPalette;
    rgbPalette.classify(host.addColorSpace(indexed("DeviceRGB", 3)));
    EXPECT_FALSE(rgbPalette.indexedOverOtherBase);
}

// The limits are 32 components and hival 255. The cases with 33 and 256 are the first values
// beyond them, and the two huge ones would overflow if the size were multiplied out in int before
// the check.
TEST(ColorSpaceInfo, ATableLargerThanAPdfAllowsIsRefusedBeforeTheHostFillsIt) {
    FakeHost host;
    const FakeColorSpaceSpec spaces[] = {
        {"Indexed", 1, "DeviceN", 2147483647, 1, {}},  // a base claiming 2^31 - 1 components
        {"Indexed", 1, "DeviceN", 33, 1, {}},
        {"Indexed", 1, "DeviceRGB", 3, 2147483647, {}},  // hival + 1 overflows
        {"Indexed", 1, "DeviceRGB", 3, 256, {}},
    };
    for (const FakeColorSpaceSpec& space : spaces) {
        ColorSpaceInfo info;
        info.classify(host.addColorSpace(space));
        host.clearCalls();
        EXPECT_THROW(info.readColorTable(), ASException)
            << space.baseComponents << " " << space.hival;
        EXPECT_FALSE(host.called("PDEColorSpaceGetCTable"));
    }
    // Both limits at once are still accepted, giving 32 × 256 = 8192 bytes. The space carries no
    // table data, so the size comes from the two counts.
    ColorSpaceInfo most;
    most.classify(host.addColorSpace({"Indexed", 1, "DeviceN", 32, 255, {}}));
    EXPECT_EQ(most.readColorTable().bytes.size(), 32u * 256u);
}

// A hival of -1 means -1 + 1 = 0 entries. That gives an empty table without a host call, where a
// table that is too large throws.
TEST(ColorSpaceInfo, ADamagedIndexedSpaceGivesAnEmptyTable) {
    FakeHost host;
    ColorSpaceInfo info;
    info.classify(host.addColorSpace({"Indexed", 1, "DeviceRGB", 3, -1, {}}));
    host.clearCalls();
    EXPECT_TRUE(info.readColorTable().bytes.empty());
    EXPECT_FALSE(host.called("PDEColorSpaceGetCTable"));
}

TEST(ColorSpaceInfo, HostFailuresPropagate) {
    FakeHost host;
    PDEColorSpace rgb = host.addColorSpace(space("DeviceRGB", 3));
    ColorSpaceInfo info;
    // The failure is armed after the space is registered and the info constructed, so it strikes
    // inside classify, which must let the host's exception through to its caller.
    host.failOn("PDEColorSpaceGetName");
    EXPECT_THROW(info.classify(rgb), ASException);
}

}  // namespace
