/*
 * Holds the shared empty defaults of ImageElement and creates its optional details on the first
 * edit.
 */
#include "viewer/pdf/PageContent.h"

namespace viewer::pdf {

const FilterChain ImageElement::kNoFilters;
const ImageDetails ImageElement::kNoDetails;

ImageDetails& ImageElement::editDetails() {
    if (!details_.held) {
        details_.held = std::make_unique<ImageDetails>();
    }
    return *details_.held;
}

}  // namespace viewer::pdf
