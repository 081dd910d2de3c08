/*
 * Opens a PDF file and answers questions about its pages from a list of page dictionaries gathered
 * once, at opening. open() makes the MuPDF document over a file descriptor, checks the password,
 * and only then reads the page list and hands it all to MuPdfDocument. Each page query passes
 * through pageObject(), which checks the index, and then measures, parses or draws the dictionary
 * it gets back.
 */
#include "viewer/pdf/PdfDocument.h"

#include <fcntl.h>

#include <cmath>
#include <filesystem>

#include "viewer/pdf/ContentWalker.h"
#include "viewer/pdf/DocumentRef.h"
#include "viewer/pdf/FileStream.h"
#include "viewer/pdf/PageList.h"
#include "viewer/pdf/PageRenderer.h"
#include "viewer/pdf/ParsedObjects.h"
#include "viewer/pdf/PdfObjects.h"
#include "viewer/pdf/SecondHandle.h"

namespace viewer::pdf {

namespace {

// Keeps folders out of user messages: "/a/b/report.pdf" gives "report.pdf".
std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

class MuPdfDocument final : public PdfDocument {
  public:
    MuPdfDocument(DocumentRef doc, int fd, const std::string& password, std::string path,
                  std::vector<PdfObjectRef> pages)
        : doc_(std::move(doc)),
          fd_(fd),
          unrepaired_(std::make_shared<UnrepairedHandle>(fd, password)),
          path_(std::move(path)),
          pages_(std::move(pages)) {}

    const std::string& path() const override { return path_; }
    int descriptor() const override { return fd_; }
    int pageCount() const override { return static_cast<int>(pages_.size()); }

    int pageRotation(int pageIndex) const override {
        pdf_obj* rotate = inherited(pageIndex, PDF_NAME(Rotate));
        // A page with no /Rotate of its own or from an ancestor, or with one that is not a number,
        // stands upright.
        int degrees = objects::isNumber(rotate) ? objects::integer(rotate) : 0;
        // Any multiple of 90, negative or beyond 360, names one of the four turns; other
        // values are rounded to the nearest one.
        degrees = ((degrees % 360) + 360) % 360;
        // Adding 45 before the integer division rounds halves up: 44 gives 0 and 45 gives 90. A
        // /Rotate of -100 arrives here as 260, and 305 / 90 = 3 makes it 270.
        degrees = 90 * ((degrees + 45) / 90);
        // 350 has just been rounded up to 360, which must come out as 0.
        return degrees % 360;
    }

    PageBox pageBox(int pageIndex) const override {
        fz_rect media = rectEntry(pageIndex, PDF_NAME(MediaBox));
        if (fz_is_empty_rect(media)) {
            media = fz_make_rect(0, 0, 612, 792);  // US Letter, as readers assume
        }
        fz_rect crop = rectEntry(pageIndex, PDF_NAME(CropBox));
        // The crop box is clipped to the media box: one 700 wide on a page 612 wide ends at 612.
        fz_rect box = fz_is_empty_rect(crop) ? media : fz_intersect_rect(crop, media);
        // A crop box wholly outside the media box leaves nothing, so the whole media box is used
        // instead of a box without area.
        if (fz_is_empty_rect(box)) {
            box = media;
        }
        return PageBox{box.x0, box.y0, box.x1, box.y1};
    }

    std::unique_ptr<PageContent> loadContent(int pageIndex) const override {
        return walkPageContent(doc_, unrepaired_, pageObject(pageIndex));
    }

    RgbRaster renderPage(int pageIndex, const Matrix& toPixels, int width,
                         int height) const override {
        return renderPageObject(doc_, pageObject(pageIndex), toPixels, width, height);
    }

    // The table is not walked on each call: with 6400 entries the drop comes at every 100th page,
    // in a small file at every 16th.
    void pageDone() override { parsed_.done(doc_.get()); }

  private:
    // The pointer is borrowed from pages_, so it must not outlive this object. Indices start at 0
    // but the message counts from 1: index 3 of a three-page file is reported as page 4.
    pdf_obj* pageObject(int pageIndex) const {
        if (pageIndex < 0 || pageIndex >= pageCount()) {
            throw PdfError("Page " + std::to_string(pageIndex + 1) + " does not exist in \"" +
                           fileName(path_) + "\".");
        }
        return pages_[static_cast<std::size_t>(pageIndex)].get();
    }

    // Looks in the page first and then up its chain of parents; null when none of them has the
    // key.
    pdf_obj* inherited(int pageIndex, pdf_obj* key) const {
        pdf_obj* page = pageObject(pageIndex);
        return guardedValue<pdf_obj*>(
            [&](fz_context* ctx) { return pdf_dict_get_inheritable(ctx, page, key); });
    }

    fz_rect rectEntry(int pageIndex, pdf_obj* key) const {
        pdf_obj* value = inherited(pageIndex, key);
        fz_rect r = guardedValue<fz_rect>([&](fz_context* ctx) { return pdf_to_rect(ctx, value); });
        return r;  // pdf_to_rect orders the corners
    }

    DocumentRef doc_;
    int fd_;  // the stream's, which the document holds
    std::shared_ptr<UnrepairedHandle> unrepaired_;
    std::string path_;
    std::vector<PdfObjectRef> pages_;  // declared after doc_: dropped before the document
    ParsedObjects parsed_;
};

}  // namespace

// The default for documents that do not override it.
RgbRaster PdfDocument::renderPage(int, const Matrix&, int, int) const {
    throw PdfError("this document cannot be drawn");
}

std::unique_ptr<PdfDocument> PdfDocument::open(const std::string& path,
                                               const std::string& password) {
    const std::string shown = "\"" + fileName(path) + "\"";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw PdfError("The file " + shown + " cannot be found or read.");
    }
    pdf_document* raw = nullptr;
    try {
        // The stream owns fd from here on, and the document holds the stream.
        guarded([&](fz_context* ctx) {
            raw = openPdfOnDescriptor(ctx, fd, DescriptorOwnership::Owned);
        });
    } catch (const PdfError& e) {
        throw PdfError("The file " + shown +
                       " is not a PDF document or is damaged beyond repair (" + e.what() + ").");
    }
    DocumentRef doc = adoptDocument(raw);

    // The password is tried only when the file asks for one, so a needless password does not stop
    // an unprotected file from opening.
    bool locked = guardedValue<int>([&](fz_context* ctx) {
        return pdf_needs_password(ctx, doc.get()) &&
               !pdf_authenticate_password(ctx, doc.get(), password.c_str());
    });
    if (locked) {
        throw PdfError(password.empty()
                           ? "The file " + shown + " is protected by a password."
                           : "The password given for the file " + shown + " is not right.");
    }
    // Must follow the password check: in an encrypted file, page dictionaries may lie in object
    // streams that cannot be decoded without the key.
    std::vector<PdfObjectRef> pages = readPageObjects(doc.get());
    ParsedObjects::drop(doc.get());  // the page dictionaries, parsed again page by page
    if (pages.empty()) {
        throw PdfError("The file " + shown + " has no pages.");
    }
    return std::make_unique<MuPdfDocument>(std::move(doc), fd, password, path, std::move(pages));
}

}  // namespace viewer::pdf
