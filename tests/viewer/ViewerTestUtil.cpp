/*
 * Builds small PDFs for tests, reopens them through the viewer's own document layer and hands back
 * the image found, with a separate MuPDF decode to compare against. The two fixture builders write
 * into the caller's temporary directory and end in the same opening step, which loads page 0 and
 * flattens its element tree. The image pointers handed out are borrowed from the page content, so
 * that content must outlive them. The hand-written PDF text comes from plain string assembly,
 * independent of the fixture builder.
 */
#include "tests/viewer/ViewerTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "viewer/pdf/MuContext.h"

namespace viewertest {

namespace {

// Recurses depth first into one shared vector, so a container's images land at the container's own
// place in the order. Elements of other kinds are skipped.
void collect(const PageContent& content, std::vector<const ImageElement*>& out) {
    for (const auto& element : content.elements) {
        if (element->kind == viewer::pdf::ElementKind::Image) {
            out.push_back(static_cast<const ImageElement*>(element.get()));
        } else if (element->kind == viewer::pdf::ElementKind::Container) {
            collect(static_cast<const viewer::pdf::ContainerElement&>(*element).content, out);
        }
    }
}

OpenedImage openFixture(const std::filesystem::path& file) {
    OpenedImage opened;
    opened.doc = viewer::pdf::PdfDocument::open(file.string());
    opened.content = opened.doc->loadContent(0);
    auto images = imagesOf(*opened.content);
    // With no image or several, the pointer stays null, so a test has to check it before use.
    if (images.size() == 1) {
        opened.image = images.front();
    }
    return opened;
}

}  // namespace

std::vector<const ImageElement*> imagesOf(const PageContent& content) {
    std::vector<const ImageElement*> out;
    collect(content, out);
    return out;
}

std::vector<std::uint8_t> readAll(const ImageElement& image, std::size_t chunk) {
    auto stream = image.openSamples();
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> buffer(chunk);
    for (;;) {
        std::size_t n = stream->read(buffer.data(), buffer.size());
        out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
        // A short read marks the end. With chunk 7, 20 bytes arrive as 7, 7, 6, while 14 bytes
        // need a third read that returns 0. The chunk must be at least 1, or no read would ever
        // count as short.
        if (n < buffer.size()) {
            break;
        }
    }
    return out;
}

OpenedImage openSingleImage(const testsupport::TempDir& dir, const testsupport::ImageSpec& recipe,
                            const std::string& extraColorSpaces) {
    testsupport::PdfBuilder pdf;
    std::string image = pdf.addImage(recipe);
    // The extra colour spaces are spliced inside the dictionary, so they must be name and value
    // pairs.
    std::string res =
        "<< /XObject << /Im0 " + image + " >> /ColorSpace << " + extraColorSpaces + " >> >>";
    pdf.addPage("q 100 0 0 100 0 0 cm /Im0 Do Q", res);
    auto file = dir.file("image.pdf");
    pdf.save(file);
    return openFixture(file);
}

OpenedImage openSingleInlineImage(const testsupport::TempDir& dir,
                                  const testsupport::ImageSpec& recipe,
                                  const std::string& colorSpaceResources) {
    testsupport::PdfBuilder pdf;
    // The image data sits in the content stream itself, so the resources need no XObject entry.
    pdf.addPage("q 100 0 0 100 0 0 cm " + testsupport::inlineImage(recipe) + " Q",
                "<< /ColorSpace << " + colorSpaceResources + " >> >>");
    auto file = dir.file("inline.pdf");
    pdf.save(file);
    return openFixture(file);
}

ReferenceDecode mupdfDecode(const std::filesystem::path& file, int pageIndex) {
    using viewer::pdf::guarded;
    const std::string name = file.string();
    fz_pixmap* pix = nullptr;
    guarded([&](fz_context* ctx) {
        pdf_document* doc = pdf_open_document(ctx, name.c_str());
        fz_image* image = nullptr;
        // The pointer changes inside fz_try and is read in fz_always; without fz_var its value
        // could be lost when an error jumps out.
        fz_var(image);
        fz_try(ctx) {
            pdf_obj* page = pdf_lookup_page_obj(ctx, doc, pageIndex);
            // Resources may be inherited from a parent node of the page tree, so a lookup on the
            // page alone could miss them.
            pdf_obj* xobjects = pdf_dict_getp(
                ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources)), "XObject");
            for (int i = 0; i < pdf_dict_len(ctx, xobjects) && image == nullptr; ++i) {
                pdf_obj* x = pdf_dict_get_val(ctx, xobjects, i);
                if (pdf_name_eq(ctx, pdf_dict_get(ctx, x, PDF_NAME(Subtype)), PDF_NAME(Image))) {
                    image = pdf_load_image(ctx, doc, x);
                }
            }
            if (image == nullptr) {
                fz_throw(ctx, FZ_ERROR_GENERIC, "no image on the page");
            }
            pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
        }
        // Runs on success and on error alike; the image may still be null here, which the drop
        // accepts. The pixmap is kept for the copy below.
        fz_always(ctx) {
            fz_drop_image(ctx, image);
            pdf_drop_document(ctx, doc);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
    });
    fz_context* ctx = viewer::pdf::muContext();
    ReferenceDecode out;
    out.width = fz_pixmap_width(ctx, pix);
    out.height = fz_pixmap_height(ctx, pix);
    int n = fz_pixmap_components(ctx, pix);
    out.components = n - fz_pixmap_alpha(ctx, pix);
    const unsigned char* samples = fz_pixmap_samples(ctx, pix);
    const std::size_t stride = static_cast<std::size_t>(fz_pixmap_stride(ctx, pix));
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < out.components; ++c) {
                // Rows are addressed by stride, which may exceed the pixel bytes, and alpha is
                // left out. For RGB with alpha, n is 4 and components 3, so pixel 2 copies bytes 8
                // to 10 of its row and skips 11.
                out.samples.push_back(samples[y * stride + x * n + c]);
            }
        }
    }
    fz_drop_pixmap(ctx, pix);
    return out;
}

std::filesystem::path corpusFile(const std::string& name) {
    std::filesystem::path path = std::filesystem::path(ORLENTA_CORPUS_DIR) / name;
    return std::filesystem::exists(path) ? path : std::filesystem::path();
}

std::string handWrittenPdf(const std::vector<std::string>& objects, std::size_t misplacedFrom,
                           std::size_t misplacedBy) {
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // Object numbers start at 1 and i at 0: with misplacedFrom 2 and three objects, entries 2
        // and 3 are shifted and entry 1 stays right.
        const bool misplaced = misplacedFrom > 0 && i + 1 >= misplacedFrom;
        char line[32];
        // A classic xref entry is exactly 20 bytes, counting the space before the newline, because
        // readers locate entries by that fixed size.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n",
                      offsets[i] + (misplaced ? misplacedBy : 0));
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

}  // namespace viewertest
