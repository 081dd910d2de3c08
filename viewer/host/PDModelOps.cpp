// PDModel and PagePDEContent: documents, pages, and acquiring a page's content.
#include <algorithm>
#include <exception>
#include <new>

#include "sdk/HostException.h"
#include "viewer/host/HostApp.h"
#include "viewer/host/HostOps.h"
#include "viewer/host/ImagePosition.h"
#include "viewer/host/RecordedFailures.h"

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

// Pages read ahead of the plug-in, beyond the one it acquires, for their images to be decoded
// ahead: enough to keep the workers busy on documents of one image a page.
constexpr int kPagesAhead = 16;

void forgetContent(PDPageRec& page) {
    if (page.doc->decodeAhead) {
        page.doc->decodeAhead->cancel(page.index);
    }
    forgetImagePositions(page);
    if (page.content) {
        page.content.reset();
        page.doc->pdf->pageDone();
    }
}

// The plug-in reads the pages in order: the images of the acquired page, then of the pages
// after it, are decoded ahead while the queue has room. Content read ahead that the plug-in
// went past is given back. A page whose content cannot be read is left for the plug-in's own
// acquisition to report.
void decodeAheadFrom(PDPageRec& page, bool contentRead) {
    PDDocRec& doc = *page.doc;
    if (!doc.decodeAhead) {
        return;
    }
    doc.readAhead.erase(page.index);
    while (!doc.readAhead.empty() && *doc.readAhead.begin() < page.index) {
        PDPageRec& passed = doc.page(*doc.readAhead.begin());
        doc.readAhead.erase(doc.readAhead.begin());
        if (passed.contentRefs == 0) {
            forgetContent(passed);
        }
    }
    if (contentRead) {
        doc.decodeAhead->schedule(page.index, *page.content);
    }
    const int last = std::min(doc.pdf->pageCount() - 1, page.index + kPagesAhead);
    for (int next = page.index + 1; next <= last && doc.decodeAhead->wantsMore(); ++next) {
        PDPageRec& ahead = doc.page(next);
        if (ahead.content) {
            continue;
        }
        try {
            ahead.content = doc.pdf->loadContent(next);
        } catch (const std::exception&) {
            break;
        }
        doc.readAhead.insert(next);
        doc.decodeAhead->schedule(next, *ahead.content);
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
    const bool contentRead = !page->content;
    if (!page->content) {
        // A page whose content cannot be read is skipped by the plug-in: say why.
        page->content = recordingFailures([&] { return page->doc->pdf->loadContent(page->index); },
                                          [&](const std::string& reason) {
                                              HostApp::instance().pageProblem(page->index, reason);
                                          },
                                          "its content needs more memory than there is");
    }
    ++page->contentRefs;
    decodeAheadFrom(*page, contentRead);
    return toHandle(page->content.get());
}

ASInt32 PDPageReleasePDEContent(PDPage page, ExtensionID) {
    requiredPage(page, "PDPageReleasePDEContent");
    if (page->contentRefs > 0 && --page->contentRefs == 0) {
        HostApp::instance().countDrawnImagesOf(*page->content, page->index);
        HostApp::instance().forgetImageAttributeReads();  // its elements go
        forgetContent(*page);
    }
    return 0;
}

}  // namespace viewer::hostops
