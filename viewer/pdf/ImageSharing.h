// What the images read in one walk share rather than each hold: one description of each
// distinct colour space and of each filter chain, and one source for each kind of stored data.
// A page of thousands of small images then costs little more than their placements.
#pragma once

#include <map>
#include <memory>
#include <tuple>

#include "viewer/pdf/DocumentRef.h"
#include "viewer/pdf/PageContent.h"

namespace viewer::pdf {

class UnrepairedHandle;  // SecondHandle.h

class ImageSharing {
  public:
    // unrepaired: the document's handle for the images made before its table was rebuilt;
    // null when it has none.
    ImageSharing(DocumentRef doc, std::shared_ptr<UnrepairedHandle> unrepaired);
    ImageSharing(const ImageSharing&) = delete;
    ImageSharing& operator=(const ImageSharing&) = delete;

    const DocumentRef& doc() const { return doc_; }
    // Whether MuPDF has rebuilt the document's table: what an image made now is made from.
    bool tableRebuilt() const;

    // The shared description equal to space. withProfile: the space is an image XObject's,
    // whose ICC profile (iccObject) may be read from the document; an inline image's is not.
    std::shared_ptr<const ColorSpaceDesc> colorSpace(ColorSpaceDesc space, bool withProfile);
    // The shared chain equal to chain; null for an empty one.
    std::shared_ptr<const FilterChain> filters(FilterChain chain);

    // The samples of image XObjects, read by the object number each image names.
    const std::shared_ptr<const ImageSource>& streamObjects();
    const std::shared_ptr<const ImageSource>& jpxObjects();

  private:
    struct SpaceOrder {
        bool operator()(const ColorSpaceDesc& a, const ColorSpaceDesc& b) const {
            return std::tie(a.family, a.components, a.baseFamily, a.baseComponents, a.hival,
                            a.table, a.iccObject) < std::tie(b.family, b.components, b.baseFamily,
                                                             b.baseComponents, b.hival, b.table,
                                                             b.iccObject);
        }
    };

    DocumentRef doc_;
    std::shared_ptr<UnrepairedHandle> unrepaired_;
    // By withProfile, then by whether the table was rebuilt when a space with a profile was
    // made; keyed without the profile, which follows from the rest.
    std::map<ColorSpaceDesc, std::shared_ptr<const ColorSpaceDesc>, SpaceOrder> spaces_[2][2];
    std::map<FilterChain, std::shared_ptr<const FilterChain>> chains_;
    std::shared_ptr<const ImageSource> streamObjects_;
    std::shared_ptr<const ImageSource> jpxObjects_;
};

}  // namespace viewer::pdf
