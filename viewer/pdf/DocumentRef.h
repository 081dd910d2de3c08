// Shared ownership of an open MuPDF document: the PdfDocument and every image source taken
// from its pages hold one, so samples stay readable as long as any element needs them.
#pragma once

#include <memory>

#include "viewer/pdf/MuContext.h"

namespace viewer::pdf {

using DocumentRef = std::shared_ptr<pdf_document>;

inline DocumentRef adoptDocument(pdf_document* doc) {
    return DocumentRef(doc, [](pdf_document* d) { pdf_drop_document(muContext(), d); });
}

}  // namespace viewer::pdf
