// The ICC profile of an ICCBased colour space (or of an Indexed space's ICCBased base), read
// from its stream only when asked for, once, and checked before anyone embeds it: a careful
// host hands out only a profile that fits the space it describes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "viewer/pdf/DocumentRef.h"

namespace viewer::pdf {

// No real profile comes near this (large printer profiles are a few MiB); a stream that decodes
// to more is refused rather than held.
constexpr std::size_t kMaxIccProfileBytes = std::size_t{64} << 20;

struct IccProfile {
    std::vector<std::uint8_t> bytes;  // empty when refused
    std::string refusal;              // why the profile cannot be given; empty when it can
};

class UnrepairedHandle;  // SecondHandle.h

class IccProfileSource {
  public:
    // objectNumber: the profile stream; components: the N of the ICCBased space. Read, like
    // the samples of the images using it, through a handle whose table is in the state it was
    // made from: unrepaired (may be null) for a source made before doc's table was rebuilt.
    IccProfileSource(DocumentRef doc, std::shared_ptr<UnrepairedHandle> unrepaired,
                     int objectNumber, int components);

    // Decodes and checks the profile on the first call; later calls return the same result.
    // The images of a document that share a profile stream share its decoding while any of
    // them holds it.
    const IccProfile& profile() const;

  private:
    DocumentRef doc_;
    std::shared_ptr<UnrepairedHandle> unrepaired_;
    bool fromRebuiltTable_;
    int objectNumber_;
    int components_;
    mutable std::once_flag once_;
    mutable std::shared_ptr<const IccProfile> profile_;
};

// The checks on decoded profile bytes: an ICC header ("acsp"), a declared size that the data
// hold (bytes past it are dropped), and a data colour space matching the component count for
// the device families (1 GRAY, 3 RGB, 4 CMYK). Returns the refusal, empty when accepted.
std::string checkIccProfile(std::vector<std::uint8_t>& bytes, int components);

}  // namespace viewer::pdf
