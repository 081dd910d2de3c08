/*
 * Opens one PDF through the host application and prints its pages to standard output as an
 * indented outline of their elements. runInfo goes through the pages in order, and printContent
 * writes one line per element, calling itself for marked content. A document that cannot be opened
 * ends the run with kExitUnopened, while a page that cannot be read costs only its own outline.
 */
#include "viewer/cli/InfoCommand.h"

#include <cstdio>

#include "viewer/cli/ExtractCommand.h"
#include "viewer/host/HostApp.h"
#include "viewer/pdf/PdfDocument.h"

namespace viewer::cli {

const char kInfoUsage[] = R"(Usage: orlenta info FILE.pdf

Lists the pages of FILE and, on each, the elements the host sees: text, paths, forms,
shadings, marked content and images (size, bits per component, colour space, inline or not).

Exit status: 0 listed, 2 usage error, 3 the document could not be opened.
)";

const char kPluginsUsage[] = R"(Usage: orlenta [host options] plugins

Loads the plug-ins, says for each whether it runs or how far it got and why, and quits.
orlenta help host lists the host options.
)";

namespace {

const char* kindName(pdf::ElementKind k) {
    switch (k) {
        case pdf::ElementKind::Text:
            return "text";
        case pdf::ElementKind::Path:
            return "path";
        case pdf::ElementKind::Image:
            return "image";
        case pdf::ElementKind::Form:
            return "form";
        case pdf::ElementKind::Shading:
            return "shading";
        case pdf::ElementKind::Other:
            return "other";
        case pdf::ElementKind::Container:
            return "marked content";
    }
    return "?";
}

// The empty string padded to 2 * depth gives the indent: elements directly on a page come at depth
// 1 with two spaces, those inside one marked content at depth 2 with four.
void printContent(const pdf::PageContent& content, int depth) {
    for (const auto& e : content.elements) {
        std::printf("%*s%s", 2 * depth, "", kindName(e->kind));
        if (e->kind == pdf::ElementKind::Image) {
            const auto& img = static_cast<const pdf::ImageElement&>(*e);
            // The colour space wins over the stencil flag here. The pointer may borrow the
            // family's characters, so it holds only as long as the element.
            const char* space = img.colorSpace ? img.colorSpace->family.c_str()
                                : img.stencil  ? "stencil mask"
                                               : "no colour space";
            std::printf(" %dx%d, %d bit, %s%s%s", img.width, img.height, img.bitsPerComponent,
                        space, img.external ? "" : ", inline", img.stencil ? ", mask" : "");
            if (!img.refusal().empty()) {
                std::printf(" (refused: %s)", img.refusal().c_str());
            }
        }
        std::printf("\n");
        // Only marked content is entered; a form stays a single line.
        if (e->kind == pdf::ElementKind::Container) {
            printContent(static_cast<const pdf::ContainerElement&>(*e).content, depth + 1);
        }
    }
}

}  // namespace

int runInfo(const std::string& path) {
    HostApp& app = HostApp::instance();
    AVDoc doc = nullptr;
    try {
        doc = app.openDocument(path);
    } catch (const pdf::PdfError& e) {
        std::fprintf(stderr, "orlenta: cannot open %s: %s\n", path.c_str(), e.what());
        return kExitUnopened;
    }
    const pdf::PdfDocument& pdf = *doc->pdDoc.pdf;
    std::printf("%s: %d pages\n", path.c_str(), pdf.pageCount());
    for (int i = 0; i < pdf.pageCount(); ++i) {
        std::printf("page %d (rotated %d):\n", i + 1, pdf.pageRotation(i));
        try {
            // Pages count from zero here and from one in the heading. The content is loaded for
            // this call and not kept for the next page.
            printContent(*pdf.loadContent(i), 1);
        } catch (const pdf::PdfError& e) {
            std::printf("  cannot read the page: %s\n", e.what());
        }
    }
    return 0;
}

}  // namespace viewer::cli
