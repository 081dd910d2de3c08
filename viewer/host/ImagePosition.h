// Where an image element sits in the open document: its page and its place among that page's
// image elements, counted the way the plug-in's catalogue counts them (depth first, entering
// marked-content containers, not forms; inline images count), so that a warning names the same
// number as the file written for the image.
#pragma once

#include <optional>

#include "viewer/host/Records.h"

namespace viewer {

// Searches the pages whose content is loaded; nothing when the element is in none of them.
// Each loaded page is numbered once, the first time it is searched, into doc.imagePositions:
// a page of many problem images is not walked again for every one.
std::optional<ImagePosition> findImage(PDDocRec& doc, const pdf::Element* image);

// The page's content is going: its images leave the index with it.
void forgetImagePositions(PDPageRec& page);

}  // namespace viewer
