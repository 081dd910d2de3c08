/*
 * Tallies the images a page draws by walking its elements with a callback, then copies in the
 * reasons the walk gives for forms it did not enter. Per-page results can be summed with the +=
 * operator.
 */
#include "viewer/host/DrawnImages.h"

#include "viewer/host/ImageDraws.h"

namespace viewer {

DrawnImageCount& DrawnImageCount::operator+=(const DrawnImageCount& o) {
    insideForms += o.insideForms;
    inlineOnPage += o.inlineOnPage;
    inlineInForms += o.inlineInForms;
    cyclicForms += o.cyclicForms;
    formsPastLimits += o.formsPastLimits;
    formsPastElementLimit += o.formsPastElementLimit;
    unreadableForms += o.unreadableForms;
    return *this;
}

DrawnImageCount countDrawnImages(const pdf::PageContent& page) {
    DrawnImageCount count;
    // The callback runs during the walk, so the form totals are complete only once the call
    // returns.
    const FormsNotEntered notEntered =
        forEachImageDraw(page, FormEntry::Walk, [&](const pdf::ImageElement& image, bool inForm) {
            const bool inlineData = !image.external;
            if (inForm) {
                ++count.insideForms;
                // The bool adds 1 for an inline image and 0 for an external one.
                count.inlineInForms += inlineData;
            } else {
                count.inlineOnPage += inlineData;
            }
            return true;
        });
    count.cyclicForms = notEntered.cyclic;
    count.formsPastLimits = notEntered.pastLimits;
    count.formsPastElementLimit = notEntered.pastElementLimit;
    count.unreadableForms = notEntered.unreadable;
    return count;
}

}  // namespace viewer
