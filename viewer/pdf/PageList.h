// The page objects of a document, in page order. The page tree is followed when it is sound
// and its /Count agrees with the pages it leads to; when it is broken or yields fewer pages
// than the file holds, the list is rebuilt from the page objects themselves, in object order,
// as careful readers do.
#pragma once

#include <memory>
#include <vector>

#include "viewer/pdf/MuContext.h"

namespace viewer::pdf {

struct PdfObjectDrop {
    void operator()(pdf_obj* obj) const { pdf_drop_obj(muContext(), obj); }
};

// A reference of our own to a PDF object; dropped before the document that holds it.
using PdfObjectRef = std::unique_ptr<pdf_obj, PdfObjectDrop>;

// Never fails on a damaged tree; empty when the document holds no page at all.
std::vector<PdfObjectRef> readPageObjects(pdf_document* doc);

}  // namespace viewer::pdf
