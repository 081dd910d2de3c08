// Reads a page's content streams into the element tree. It follows only what the tree needs:
// the CTM (q, Q, cm), marked content (BMC/BDC ... EMC), XObjects (Do), inline images
// (BI ... ID ... EI), text objects, painted paths and shadings. A form is entered only when its
// content is asked for, and then on its own: its forms in turn wait to be asked for.
#pragma once

#include <memory>

#include "viewer/pdf/DocumentRef.h"
#include "viewer/pdf/PageContent.h"

namespace viewer::pdf {

class UnrepairedHandle;

// page: the page object. Damaged content ends the walk: the elements found before the damage
// are returned, unclosed marked-content sequences closed. A page past a limit of DecodeLimits
// (its decoded content, or the memory budget) throws PdfLimitError; one whose content streams
// are image data throws PdfError. unrepaired: the document's handle for the images made before
// its table was rebuilt (SecondHandle.h); may be null.
std::unique_ptr<PageContent> walkPageContent(const DocumentRef& doc,
                                             const std::shared_ptr<UnrepairedHandle>& unrepaired,
                                             pdf_obj* page);

// The content of a form, walked on first use and kept with the page's tree (which must still be
// alive); its elements' CTMs are in form space, the form's /Matrix not applied. Damage ends the
// walk as for a page. Throws PdfLimitError past a limit and PdfError when the form's stream
// cannot be read or the page's tree is gone; the same again on every later call.
const PageContent& formContent(const FormElement& form);

// The content of a form if it has been walked, without walking it; null when it has not (or
// could not be).
const PageContent* walkedFormContent(const FormElement& form);

Matrix concat(const Matrix& m, const Matrix& ctm);  // m then ctm: the CTM after "m cm"

}  // namespace viewer::pdf
