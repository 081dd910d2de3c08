// How many images a page draws inside forms and as inline data, counted over its element tree
// without decoding any image: what a run that leaves them out tells the user it left out.
#pragma once

#include <cstdint>

#include "viewer/pdf/PageContent.h"

namespace viewer {

struct DrawnImageCount {
    std::uint64_t insideForms = 0;            // image draws inside forms, inline ones included
    std::uint64_t inlineOnPage = 0;           // inline image draws outside forms
    std::uint64_t inlineInForms = 0;          // the inline ones among insideForms
    std::uint64_t cyclicForms = 0;            // forms drawn inside themselves: not entered again
    std::uint64_t formsPastLimits = 0;        // past the catalogue's limits (ImageDraws.h)
    std::uint64_t formsPastElementLimit = 0;  // of those, for the element limit alone
    std::uint64_t unreadableForms = 0;

    DrawnImageCount& operator+=(const DrawnImageCount& other);
};

// One count per draw, the forms walked as the plug-in's catalogue enters them; forms whose
// content is not walked yet are walked.
DrawnImageCount countDrawnImages(const pdf::PageContent& page);

}  // namespace viewer
