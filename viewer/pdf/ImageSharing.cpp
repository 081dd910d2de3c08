/*
 * Interns colour spaces and filter chains by value, so images asking for equal ones get the same
 * pointer, and makes the two stored-data sources on first request. A miss adds an entry that stays
 * for this object's life. Nothing here locks, so callers must not overlap calls from several
 * threads.
 */
#include "viewer/pdf/ImageSharing.h"

#include <utility>

#include "viewer/pdf/IccProfileSource.h"
#include "viewer/pdf/ImageSource.h"
#include "viewer/pdf/SecondHandle.h"

namespace viewer::pdf {

ImageSharing::ImageSharing(DocumentRef doc, std::shared_ptr<UnrepairedHandle> unrepaired)
    : doc_(std::move(doc)), unrepaired_(std::move(unrepaired)) {}

bool ImageSharing::tableRebuilt() const {
    return pdf::tableRebuilt(doc_.get());
}

std::shared_ptr<const ColorSpaceDesc> ImageSharing::colorSpace(ColorSpaceDesc space,
                                                               bool withProfile) {
    // Whatever profile the caller set is discarded: the result's profile comes from iccObject
    // alone, and is null without withProfile.
    space.iccProfile.reset();
    // A profile source made before a rebuild reads the file's own table: not for later images.
    auto& known = spaces_[withProfile ? 1 : 0][withProfile && tableRebuilt() ? 1 : 0];
    if (auto found = known.find(space); found != known.end()) {
        return found->second;
    }
    auto shared = std::make_shared<ColorSpaceDesc>(space);
    // Read only if a writer asks for it: most runs never look at a profile's bytes.
    if (withProfile && shared->iccObject > 0) {
        // An Indexed space's profile describes its base colours, not the index: over a
        // three-component base this gives 3.
        const int components =
            shared->family == "Indexed" ? shared->baseComponents : shared->components;
        shared->iccProfile =
            std::make_shared<IccProfileSource>(doc_, unrepaired_, shared->iccObject, components);
    }
    // The key never holds the profile; only the shared copy does.
    return known.emplace(std::move(space), std::move(shared)).first->second;
}

std::shared_ptr<const FilterChain> ImageSharing::filters(FilterChain chain) {
    if (chain.empty()) {
        return nullptr;
    }
    if (auto found = chains_.find(chain); found != chains_.end()) {
        return found->second;
    }
    // Copied, because chain itself is moved into the map as the key.
    auto shared = std::make_shared<const FilterChain>(chain);
    return chains_.emplace(std::move(chain), std::move(shared)).first->second;
}

const std::shared_ptr<const ImageSource>& ImageSharing::streamObjects() {
    // Later calls return this same source.
    if (!streamObjects_) {
        streamObjects_ = makeStreamObjectSource(doc_, unrepaired_);
    }
    return streamObjects_;
}

const std::shared_ptr<const ImageSource>& ImageSharing::jpxObjects() {
    if (!jpxObjects_) {
        jpxObjects_ = makeJpxSource(doc_, unrepaired_);
    }
    return jpxObjects_;
}

}  // namespace viewer::pdf
