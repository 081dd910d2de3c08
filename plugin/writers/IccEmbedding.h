// Where an image's ICC profile goes in a written file: TIFF tag 34675 (InterColorProfile,
// UNDEFINED) and Photoshop image resource 1039 (ICC Profile). Both carry the profile's bytes
// unchanged.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/writers/ResourceBlock.h"
#include "plugin/writers/TiffDirectory.h"

constexpr std::uint16_t kTiffUndefined = 7;
constexpr std::uint16_t kTagIccProfile = 34675;
constexpr std::uint16_t kIccProfileResourceId = 1039;

// Puts the profile's entry into the directory at its place in tag order; an empty profile
// adds nothing.
void addIccProfileEntry(std::vector<TiffEntry>& entries, std::vector<std::uint8_t> profile);

// Resource 1039 holding the profile, padded to an even length as every resource is.
ResourceBlock buildIccProfileResource(const std::vector<std::uint8_t>& profile);
