// The image draws of a page in drawing order, as the plug-in's catalogue walks them: marked
// content entered, and forms entered (when asked) once per draw, not inside themselves, and
// within the catalogue's limits, so that what the host counts or numbers is what it lists.
#pragma once

#include <cstdint>
#include <functional>

#include "viewer/pdf/PageContent.h"

namespace viewer {

// The catalogue's limits: forms nested deeper, and form draws past the count on one page, are
// not entered; nor are forms once their elements walked on the page pass the last.
inline constexpr int kMaxFormDepth = 64;
inline constexpr std::uint64_t kMaxFormDraws = 1u << 16;
inline constexpr std::uint64_t kMaxFormElements = std::uint64_t{1} << 24;

enum class FormEntry {
    None,        // forms are not entered
    WalkedOnly,  // only forms whose content is walked already (nothing is walked)
    Walk,        // forms are walked as needed
};

struct FormsNotEntered {
    std::uint64_t cyclic = 0;            // drawn inside themselves
    std::uint64_t pastLimits = 0;        // past a limit above
    std::uint64_t pastElementLimit = 0;  // of those, for kMaxFormElements alone
    std::uint64_t unreadable = 0;  // their content could not be walked (or was not, WalkedOnly)
};

// Calls image for each image draw, with whether it is inside a form, until it returns false.
FormsNotEntered forEachImageDraw(const pdf::PageContent& page, FormEntry forms,
                                 const std::function<bool(const pdf::ImageElement&, bool)>& image);

}  // namespace viewer
