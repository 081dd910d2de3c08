// The ICC profile that gives an image's samples their colour meaning, as the host hands it out:
// only for images whose colour space, or Indexed base, is ICCBased and stands for a device
// family a writer stores (gray, RGB, CMYK). Device, Cal and Lab images have none.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/images/PageImage.h"

// The most a writer embeds; the host refuses larger profiles as damaged, and a host that gave
// one anyway is not believed.
constexpr std::uint32_t kMaxEmbeddedIccProfileBytes = std::uint32_t{64} << 20;

// Whether the image's colour meaning comes from an ICC profile at all (asks the host nothing).
bool hasIccColorSpace(const PageImage& image);

// The profile bytes, empty when there is none to embed: none in the file, one the host
// refused (it reports why), or a host that does not offer profiles.
std::vector<std::uint8_t> readIccProfile(const PageImage& image);
