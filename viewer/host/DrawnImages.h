// How many images a page draws inside forms and as inline data, counted over its element tree
// without decoding any image: what a run that leaves them out tells the user it left out.
#pragma once

#include <cstdint>

#include "viewer/pdf/PageContent.h"

namespace viewer {

struct DrawnImageCount {
    std::uint64_t insideForms = 0;      // image draws inside forms, inline ones included
    std::uint64_t inlineOnPage = 0;     // inline image draws outside forms
    std::uint64_t inlineInForms = 0;    // the inline ones among insideForms
    std::uint64_t cyclicForms = 0;      // forms drawn inside themselves: not entered again
    std::uint64_t formsPastLimits = 0;  // nested too deep, or past the page's form draws
    std::uint64_t unreadableForms = 0;

    DrawnImageCount& operator+=(const DrawnImageCount& other);
};

// Walks the page's forms as the plug-in's catalogue does (one count per draw, a form not
// entered inside itself, the same depth and draw limits: kMaxFormDepth, kMaxFormDraws). Walks the
// forms' contents that are not walked yet.
DrawnImageCount countDrawnImages(const pdf::PageContent& page);

inline constexpr int kMaxFormDepth = 64;
inline constexpr std::uint64_t kMaxFormDraws = 1u << 16;

}  // namespace viewer
