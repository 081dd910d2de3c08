// Draws a page's content into an RGB raster, for the host's page view.
#pragma once

#include "viewer/pdf/DocumentRef.h"
#include "viewer/pdf/PageContent.h"
#include "viewer/pdf/PdfDocument.h"
#include "viewer/pdf/RgbRaster.h"

namespace viewer::pdf {

// The largest raster drawn at once: the view never needs more than its window.
constexpr int kMaxRasterSide = 16384;

// Draws the content of page (a page dictionary of doc) through toPixels (page space to raster
// pixels) onto a white raster of width x height. Content that fails part way keeps what it
// drew and says why in problem. Throws PdfError when no raster can be made at all.
RgbRaster renderPageObject(const DocumentRef& doc, pdf_obj* page, const Matrix& toPixels, int width,
                           int height);

}  // namespace viewer::pdf
