// PDModel and PagePDEContent: documents, pages, and acquiring a page's content.
#include <new>

#include "sdk/HostException.h"
#include "viewer/host/HostApp.h"
#include "viewer/host/HostOps.h"

namespace viewer::hostops {

namespace {

PDDoc requiredDoc(PDDoc doc, const char* op) {
    if (doc == nullptr || !doc->pdf) {
        throw ASException(kASErrBadParameter, std::string(op) + ": no document");
    }
    return doc;
}

PDPage requiredPage(PDPage page, const char* op) {
    if (page == nullptr || page->doc == nullptr) {
        throw ASException(kASErrBadParameter, std::string(op) + ": no page");
    }
    return page;
}

// PDF-layer failures become the host's exception.
template <typename F>
auto translated(F&& f) {
    try {
        return f();
    } catch (const pdf::PdfError& e) {
        throw ASException(kASErrBadPDF, e.what());
    }
}

}  // namespace

ASInt32 PDDocGetNumPages(PDDoc doc) {
    return requiredDoc(doc, "PDDocGetNumPages")->pdf->pageCount();
}

ASFile PDDocGetFile(PDDoc doc) {
    return &requiredDoc(doc, "PDDocGetFile")->file;
}

PDPage PDDocAcquirePage(PDDoc doc, PDPageNumber pageNumber) {
    requiredDoc(doc, "PDDocAcquirePage");
    if (pageNumber < 0 || pageNumber >= doc->pdf->pageCount()) {
        const std::string reason = "PDDocAcquirePage: no page " + std::to_string(pageNumber);
        HostApp::instance().pageProblem(pageNumber, reason);
        throw ASException(kASErrBadParameter, reason);
    }
    PDPageRec& page = doc->page(pageNumber);
    ++page.refs;
    HostApp::instance().noteAcquiredPage(pageNumber);
    return &page;
}

void PDPageRelease(PDPage page) {
    requiredPage(page, "PDPageRelease");
    if (page->refs > 0) {
        --page->refs;
    }
}

PDPageNumber PDPageGetNumber(PDPage page) {
    return requiredPage(page, "PDPageGetNumber")->index;
}

ASInt32 PDPageGetRotate(PDPage page) {
    requiredPage(page, "PDPageGetRotate");
    return translated([&] { return page->doc->pdf->pageRotation(page->index); });
}

PDEContent PDPageAcquirePDEContent(PDPage page, ExtensionID) {
    requiredPage(page, "PDPageAcquirePDEContent");
    if (!page->content) {
        // A page whose content cannot be read is skipped by the plug-in: say why.
        try {
            page->content = translated([&] { return page->doc->pdf->loadContent(page->index); });
        } catch (const ASException& e) {
            HostApp::instance().pageProblem(page->index, e.what());
            throw;
        } catch (const std::bad_alloc&) {
            const char* reason = "its content needs more memory than there is";
            HostApp::instance().pageProblem(page->index, reason);
            throw ASException(kASErrOutOfMemory, reason);
        }
    }
    ++page->contentRefs;
    return toHandle(page->content.get());
}

ASInt32 PDPageReleasePDEContent(PDPage page, ExtensionID) {
    requiredPage(page, "PDPageReleasePDEContent");
    if (page->contentRefs > 0 && --page->contentRefs == 0) {
        HostApp::instance().countDrawnImagesOf(*page->content, page->index);
        HostApp::instance().forgetImageAttributeReads();  // its elements go
        page->content.reset();
    }
    return 0;
}

}  // namespace viewer::hostops
