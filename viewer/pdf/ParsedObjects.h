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

}  // namespace viewer::pdf
