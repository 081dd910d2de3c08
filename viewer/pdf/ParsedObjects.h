// Objects MuPDF parsed for pages that are done. MuPDF keeps every object it parses in its
// cross-reference table until the document closes, so a long document's run would grow by
// each page's dictionaries, content and image dictionaries. What nothing else holds is
// dropped now and then; MuPDF parses it again if it is asked for again.
#pragma once

#include <cstdint>

#include <mupdf/pdf.h>

namespace viewer::pdf {

class ParsedObjects {
  public:
    // Drops what only the table holds, now.
    static void drop(pdf_document* doc);

    // Counts one page or image done; drops once enough are done that the walk over the table
    // costs a bounded number of entries per thing done.
    void done(pdf_document* doc);

  private:
    std::uint64_t doneSinceDrop_ = 0;
};

// An object parsed for one use only: a page's image dictionaries, each read once by the walk
// and once more when its samples are opened, would otherwise stay parsed until the page is
// done. Made before the use, done() after it drops the object again if the use is what parsed
// it and only the table holds it now. An object parsed before the use stays: something may
// borrow it (a walk's resources, say) without holding it.
class ParsedForUse {
  public:
    // ref: how the use reaches the object; nothing is done unless it is an indirect reference.
    ParsedForUse(pdf_document* doc, pdf_obj* ref);
    ParsedForUse(pdf_document* doc, int objectNumber);

    void done();

  private:
    pdf_document* doc_;
    int num_ = 0;  // 0: nothing to drop
    // The table as it was before the use: a use that repaired or grew it leaves all as it is.
    pdf_xref* sections_ = nullptr;
    int sectionCount_ = 0;
    int repairs_ = 0;
};

}  // namespace viewer::pdf
