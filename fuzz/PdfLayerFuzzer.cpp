// PDF bytes through the host's PDF layer and its host operations: open the document, walk
// every page's content, read every image's samples, and hold each layer to what it promises
// (a sample stream delivers exactly the image's data length; a colour table has an entry for
// every index; a page turn is a multiple of 90).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "sdk/HostCalls.h"
#include "sdk/HostException.h"
#include "tests/support/RealHost.h"
#include "viewer/pdf/ContentWalker.h"
#include "viewer/pdf/ImageReader.h"
#include "viewer/pdf/PdfDocument.h"

namespace {

using namespace viewer::pdf;

void readSamples(const ImageElement& image, fuzz::Budget& budget) {
    int components = image.stencil ? 1 : image.colorSpace ? image.colorSpace->components : 0;
    fuzz::check(image.dataLength == 0 ||
                    image.dataLength == decodedDataLength(image.width, image.height, components,
                                                          image.bitsPerComponent),
                "an image's data length is not its size times its depth");
    if (image.colorSpace && image.colorSpace->family == "Indexed" && image.colorSpace->hival >= 0) {
        const std::uint64_t entries = static_cast<std::uint64_t>(image.colorSpace->hival) + 1;
        fuzz::check(image.colorSpace->table.size() == entries * image.colorSpace->baseComponents,
                    "a colour table does not hold (hival + 1) entries of the base");
    }
    if (image.dataLength > fuzz::kMaxImageBytes || !budget.take(image.dataLength)) {
        return;
    }
    std::unique_ptr<SampleStream> samples;
    try {
        samples = image.openSamples();
    } catch (const PdfError&) {
        return;  // undecodable data is the caller's to report
    }
    std::vector<std::uint8_t> chunk(64 * 1024);
    std::uint64_t total = 0;
    try {
        for (std::size_t got; (got = samples->read(chunk.data(), chunk.size())) > 0;) {
            fuzz::check(got <= chunk.size(), "a sample stream read more than was asked");
            total += got;
            fuzz::check(total <= image.dataLength, "a sample stream delivers past the data");
        }
    } catch (const PdfError&) {
        return;
    }
    fuzz::check(total == image.dataLength, "a sample stream ends before the image's data length");
    (void)samples->damage();
}

// Every form's content is walked once, however often it is drawn or draws itself.
void walk(const PageContent& content, fuzz::Budget& budget,
          std::set<const PageContent*>& formsWalked) {
    for (const auto& element : content.elements) {
        fuzz::check(element != nullptr, "a content tree holds a null element");
        if (element->kind == ElementKind::Image) {
            readSamples(static_cast<const ImageElement&>(*element), budget);
        } else if (element->kind == ElementKind::Container) {
            walk(static_cast<const ContainerElement&>(*element).content, budget, formsWalked);
        } else if (element->kind == ElementKind::Form) {
            const PageContent* form = nullptr;
            try {
                form = &viewer::pdf::formContent(static_cast<const FormElement&>(*element));
            } catch (const PdfError&) {
                continue;  // an unreadable form: the rest of the page is still read
            }
            if (formsWalked.insert(form).second) {
                walk(*form, budget, formsWalked);
            }
        }
    }
}

void readThroughPdfLayer(const std::string& path) {
    std::unique_ptr<PdfDocument> doc;
    try {
        doc = PdfDocument::open(path);
    } catch (const PdfError&) {
        return;
    }
    fuzz::check(doc->pageCount() >= 0, "a negative page count");
    fuzz::Budget budget(fuzz::kMaxInputBytes);
    for (int i = 0; i < std::min(doc->pageCount(), fuzz::kMaxPages); ++i) {
        try {
            const int rotation = doc->pageRotation(i);
            fuzz::check(rotation % 90 == 0 && rotation >= 0 && rotation < 360,
                        "a page turn that is not 0, 90, 180 or 270");
            (void)doc->pageBox(i);
            std::unique_ptr<PageContent> content = doc->loadContent(i);
            fuzz::check(content != nullptr, "a page without a content tree");
            std::set<const PageContent*> formsWalked;
            walk(*content, budget, formsWalked);
        } catch (const PdfError&) {
            // a damaged page: the next one is tried, as the host does
        }
    }
}

// The same reading through the table entries a plug-in calls.
void readImageThroughHost(PDEImage image, fuzz::Budget& budget) {
    PDEImageAttrs attrs{};
    PDEImageGetAttrs(image, &attrs, sizeof attrs);
    ASFixedMatrix matrix{};
    PDEElementGetMatrix(image, &matrix);
    if (PDEColorSpace space = PDEImageGetColorSpace(image)) {
        (void)PDEColorSpaceGetName(space);
        (void)PDEColorSpaceGetNumComps(space);
        (void)PDEColorSpaceGetBase(space);
        const ASInt32 base = PDEColorSpaceGetBaseNumComps(space);
        const ASInt32 hival = PDEColorSpaceGetHiVal(space);
        if (hival >= 0 && hival <= 255 && base > 0 && base <= 32) {
            // Exactly the size the entry promises to fill: ASan sees any byte beyond it.
            std::vector<ASUns8> table(static_cast<std::size_t>(hival + 1) * base);
            PDEColorSpaceGetCTable(space, table.data());
        }
    }
    const ASUns32 length = PDEImageGetDataLen(image);
    if (length > fuzz::kMaxImageBytes || !budget.take(length)) {
        return;
    }
    // Closed on every way out, as a plug-in's reader must.
    const std::unique_ptr<ASStmRec, void (*)(ASStm)> stream(PDEImageGetDataStm(image, 0),
                                                            ASStmClose);
    std::vector<char> chunk(64 * 1024);
    std::uint64_t total = 0;
    for (ASSize_t got; (got = ASStmRead(chunk.data(), 1, chunk.size(), stream.get())) > 0;) {
        total += got;
    }
    fuzz::check(total == length, "the host's image stream does not deliver its data length");
}

void walkHostContent(PDEContent content, fuzz::Budget& budget, std::set<PDEContent>& formsWalked) {
    for (ASInt32 i = 0, n = PDEContentGetNumElems(content); i < n; ++i) {
        PDEElement e = PDEContentGetElem(content, i);
        const ASInt32 type = PDEObjectGetType(e);
        if (type == kPDEImage) {
            try {
                readImageThroughHost(e, budget);
            } catch (const ASException&) {
                // one unreadable image: the others are still read
            }
        } else if (type == kPDEContainer) {
            walkHostContent(PDEContainerGetContent(e), budget, formsWalked);
        } else if (type == kPDEForm) {
            PDEContent form = nullptr;
            ASFixedMatrix matrix{};
            try {
                form = PDEFormGetContent(e);
                PDEFormGetMatrix(e, &matrix);
            } catch (const ASException&) {
                continue;
            }
            if (formsWalked.insert(form).second) {
                walkHostContent(form, budget, formsWalked);
            }
        }
    }
}

void readThroughHost(const std::string& path) {
    try {
        testsupport::RealHost host(path);
        const ASInt32 pages = PDDocGetNumPages(host.doc());
        fuzz::Budget budget(fuzz::kMaxInputBytes);
        for (ASInt32 i = 0; i < std::min<ASInt32>(pages, fuzz::kMaxPages); ++i) {
            try {
                testsupport::RealHost::Page page = host.acquirePage(i);
                std::set<PDEContent> formsWalked;
                walkHostContent(page.content, budget, formsWalked);
                host.releasePage(page);
            } catch (const ASException&) {
            }
        }
    } catch (const PdfError&) {
        // not a PDF the host can open
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ScratchDir dir;
    const std::string path = fuzz::writeInput(dir, "input.pdf", data, size);
    readThroughPdfLayer(path);
    readThroughHost(path);
    return 0;
}
