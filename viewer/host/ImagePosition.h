// Where an image element sits in the open document: its page and its place among that page's
// image draws, counted the way the plug-in's catalogue counts them (depth first, entering
// marked-content containers, and forms when the catalogue enters them; inline images count),
// so that a warning names the same number as the file written for the image.
#pragma once

#include <optional>

#include "viewer/host/Records.h"

namespace viewer {

struct ImagePosition {
    int page = 0;   // one-based
    int image = 0;  // one-based
};

// Searches the pages whose content is loaded; nothing when the element is in none of them.
// enterForms: the plug-in enters forms, so that their images take numbers. An image inside a
// form drawn more than once is one element for every draw: drawing is the one-based draw of it
// meant (the last one when it has fewer).
std::optional<ImagePosition> findImage(const PDDocRec& doc, const pdf::Element* image,
                                       bool enterForms = false, int drawing = 1);

}  // namespace viewer
