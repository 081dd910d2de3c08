// Small, real ICC profiles for tests, made with Little CMS: the profiles an ICCBased image of a
// test PDF carries, chosen far enough from sRGB that a reader ignoring them shows other colours.
#pragma once

#include <string>

namespace testsupport {

enum class IccFixture {
    LinearGray,  // gray, gamma 1.0, D50
    WideRgb,     // RGB with ProPhoto-like primaries and gamma 1.8, D50
    SimpleCmyk,  // CMYK printer profile: naive ink-to-RGB tables through a Lab PCS
};

// The profile's bytes.
std::string iccProfileBytes(IccFixture fixture);

}  // namespace testsupport
