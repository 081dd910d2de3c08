// Builds image elements from image dictionaries: an image XObject's stream dictionary or an
// inline image's BI dictionary (with its abbreviated keys). Absurd or missing attributes are
// kept as found; such an image gets a dataLength of 0 and delivers no samples.
#pragma once

#include <cstdint>
#include <memory>

#include "viewer/pdf/ImageSharing.h"
#include "viewer/pdf/PageContent.h"

namespace viewer::pdf {

// ceil(width * components * bpc / 8) * height, or 0 when a size is not positive, bpc is not
// 1, 2, 4, 8 or 16, or the length does not fit in 64 bits.
std::uint64_t decodedDataLength(int width, int height, int components, int bitsPerComponent);

// xobject: the image XObject (an indirect stream); resources: where named colour spaces live;
// shared: what the images of the walk share. A mask the image reads that nothing else had
// parsed is dropped again once read.
std::unique_ptr<ImageElement> readImageXObject(ImageSharing& shared, pdf_obj* xobject,
                                               pdf_obj* resources);

// dict: the inline image dictionary; loaded: MuPDF's image for its data, or null when MuPDF
// could not read the data (the element then delivers zeros).
std::unique_ptr<ImageElement> readInlineImage(ImageSharing& shared, pdf_obj* dict,
                                              pdf_obj* resources, fz_image* loaded);

}  // namespace viewer::pdf
