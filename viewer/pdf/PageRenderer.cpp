/*
 * Draws one page dictionary's content onto a white MuPDF pixmap and copies the result into a plain
 * RGB byte raster. The size is checked first, then the pixmap is made and cleared, the content
 * streams are run through a draw device, and the rows are copied out. An error before drawing
 * begins leaves as a PdfError, while one raised during drawing is stored in the raster, which is
 * still returned.
 */
#include "viewer/pdf/PageRenderer.h"

#include <cstring>
#include <memory>
#include <string>

namespace viewer::pdf {

namespace {

// Runs the page's content streams through a draw device. C only: called under fz_try.
void drawContent(fz_context* ctx, pdf_document* doc, pdf_obj* page, fz_matrix ctm,
                 fz_pixmap* pixmap) {
    fz_device* dev = nullptr;
    pdf_processor* proc = nullptr;
    // Both pointers are set inside fz_try and read in fz_always. An error gets there by longjmp,
    // after which a local changed since setjmp is indeterminate unless fz_var protects it.
    fz_var(dev);
    fz_var(proc);
    fz_try(ctx) {
        dev = fz_new_draw_device(ctx, fz_identity, pixmap);
        pdf_obj* resources = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
        pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
        // The page transform goes in here while the device gets the identity, so it is applied
        // once.
        proc = pdf_new_run_processor(ctx, dev, ctm, "View", nullptr, nullptr, nullptr);
        pdf_process_contents(ctx, proc, doc, resources, contents, nullptr);
        // Closing finishes pending work and may itself raise an error, so it belongs in fz_try,
        // processor before device because the processor draws into the device.
        pdf_close_processor(ctx, proc);
        fz_close_device(ctx, dev);
    }
    fz_always(ctx) {
        // Reached on success and on error alike; dropping a null pointer does nothing, so a failed
        // creation needs no special case.
        pdf_drop_processor(ctx, proc);
        fz_drop_device(ctx, dev);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
}

}  // namespace

RgbRaster renderPageObject(const DocumentRef& doc, pdf_obj* page, const Matrix& toPixels, int width,
                           int height) {
    // At the limit the raster takes 16384 x 16384 x 3 = 805306368 bytes, which still fits an int.
    if (width <= 0 || height <= 0 || width > kMaxRasterSide || height > kMaxRasterSide) {
        throw PdfError("the page view cannot draw an area of " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels");
    }
    auto drop = [](fz_pixmap* p) { fz_drop_pixmap(muContext(), p); };
    std::unique_ptr<fz_pixmap, decltype(drop)> owned(
        guardedValue<fz_pixmap*>([&](fz_context* ctx) {
            // No separate spots and no alpha: each sample is three bytes, as the row copy below
            // expects.
            return fz_new_pixmap(ctx, fz_device_rgb(ctx), width, height, nullptr, 0);
        }),
        drop);
    fz_pixmap* pixmap = owned.get();
    guarded([&](fz_context* ctx) { fz_clear_pixmap_with_value(ctx, pixmap, 255); });
    RgbRaster raster;
    const fz_matrix ctm =
        fz_make_matrix(static_cast<float>(toPixels.a), static_cast<float>(toPixels.b),
                       static_cast<float>(toPixels.c), static_cast<float>(toPixels.d),
                       static_cast<float>(toPixels.e), static_cast<float>(toPixels.f));
    try {
        guarded([&](fz_context* ctx) { drawContent(ctx, doc.get(), page, ctm, pixmap); });
    } catch (const PdfError& e) {
        raster.problem = e.what();  // what was drawn before the failure stays
    }
    raster.width = width;
    raster.height = height;
    raster.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    const unsigned char* samples = fz_pixmap_samples(muContext(), pixmap);
    const std::ptrdiff_t stride = fz_pixmap_stride(muContext(), pixmap);
    for (int y = 0; y < height; ++y) {
        // Rows are copied one by one because the pixmap's stride is its own, while the raster has
        // no padding: with width 100, row 2 starts at byte 600.
        std::memcpy(&raster.pixels[static_cast<std::size_t>(y) * width * 3], samples + y * stride,
                    static_cast<std::size_t>(width) * 3);
    }
    return raster;
}

}  // namespace viewer::pdf
