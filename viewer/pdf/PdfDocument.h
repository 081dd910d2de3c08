// A PDF file opened through MuPDF. Every MuPDF error is turned into PdfError at this layer's
// boundary; nothing above it sees MuPDF's own error handling.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "viewer/pdf/PageContent.h"
#include "viewer/pdf/RgbRaster.h"

namespace viewer::pdf {

class PdfError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct PageBox {
    double x0, y0, x1, y1;  // the page's crop box in default user space
};

class PdfDocument {
  public:
    // Throws PdfError with a message fit for a user when the file cannot be opened as a PDF
    // or holds no page at all. A page tree that does not account for the file's pages is
    // rebuilt from the page objects.
    static std::unique_ptr<PdfDocument> open(const std::string& path,
                                             const std::string& password = "");
    virtual ~PdfDocument() = default;

    virtual const std::string& path() const = 0;
    // The descriptor of the file the document is read from, open as long as the document is;
    // -1 when it is read from something else.
    virtual int descriptor() const { return -1; }
    virtual int pageCount() const = 0;
    // 0, 90, 180 or 270.
    virtual int pageRotation(int pageIndex) const = 0;
    virtual PageBox pageBox(int pageIndex) const = 0;
    // Parses the page's content streams into the element tree. Damaged content gives the
    // elements found before the damage.
    virtual std::unique_ptr<PageContent> loadContent(int pageIndex) const = 0;
    // Draws the page's content through toPixels (page space to raster pixels) onto a white
    // raster of width x height (see renderPageObject). A document that cannot draw throws.
    virtual RgbRaster renderPage(int pageIndex, const Matrix& toPixels, int width,
                                 int height) const;
    // The caller is done with a page's content: what was parsed for it alone may go.
    virtual void pageDone() {}
};

}  // namespace viewer::pdf
