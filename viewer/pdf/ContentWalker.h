// Reads a page's content streams into the element tree. It follows only what the tree needs:
// the CTM (q, Q, cm), marked content (BMC/BDC ... EMC), XObjects (Do), inline images
// (BI ... ID ... EI), text objects, painted paths and shadings. Forms are not entered.
#pragma once

#include <memory>

#include "viewer/pdf/DocumentRef.h"
#include "viewer/pdf/PageContent.h"

namespace viewer::pdf {

// page: the page object. Damaged content ends the walk: the elements found before the damage
// are returned, unclosed marked-content sequences closed. A page past a limit of DecodeLimits
// (its decoded content, or the memory budget) throws PdfLimitError; one whose content streams
// are image data throws PdfError.
std::unique_ptr<PageContent> walkPageContent(const DocumentRef& doc, pdf_obj* page);

Matrix concat(const Matrix& m, const Matrix& ctm);  // m then ctm: the CTM after "m cm"

}  // namespace viewer::pdf
