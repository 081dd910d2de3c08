// Where an image element sits in the open document: its page and its place among that page's
// image draws, counted the way the plug-in's catalogue counts them (depth first, entering
// marked-content containers, and forms when the catalogue enters them; inline images count),
// so that a warning names the same number as the file written for the image.
#pragma once

#include <optional>

#include "viewer/host/Records.h"

namespace viewer {

// Searches the pages whose content is loaded; nothing when the element is in none of them.
// Each loaded page is numbered once, the first time it is searched, into doc.imagePositions:
// a page of many problem images is not walked again for every one. enterForms: the plug-in
// enters forms, so that their images take numbers; a form walked since the numbering makes
// the pages be numbered again. An image inside a form drawn more than once is one element for
// every draw: drawing is the one-based draw of it meant (the last one when it has fewer).
std::optional<ImagePosition> findImage(PDDocRec& doc, const pdf::Element* image,
                                       bool enterForms = false, int drawing = 1);

// The page's content is going: its images leave the index with it.
void forgetImagePositions(PDPageRec& page);

}  // namespace viewer
