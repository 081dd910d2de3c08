// Where an image element's samples come from. Each kind opens a SampleStream that delivers
// exactly the element's dataLength bytes.
#pragma once

#include <cstdint>
#include <memory>

#include "viewer/pdf/DocumentRef.h"
#include "viewer/pdf/PageContent.h"

namespace viewer::pdf {

class UnrepairedHandle;  // SecondHandle.h

class ImageSource {
  public:
    virtual ~ImageSource() = default;
    // Throws PdfError when the data cannot be opened at all.
    virtual std::unique_ptr<SampleStream> open(const ImageElement& image) const = 0;
    // The same object read through another handle of the same file (a decode-ahead worker's
    // own document, or none yet); null for data that live only in this handle.
    virtual std::shared_ptr<const ImageSource> rebound(DocumentRef) const { return nullptr; }
};

// Where the first zero standing for missing data was delivered: a stream of this layer tells,
// once its damage() is not empty, so that a copy of its bytes can say so at the same place.
class ZeroFillPosition {
  public:
    virtual ~ZeroFillPosition() = default;
    virtual std::uint64_t firstZeroFill() const = 0;
};

// Image XObjects whose every filter MuPDF undoes as a stream (all but JPX), each read from the
// object its element names (objectNumber): one source serves every such image of a document.
// An element made before MuPDF rebuilt doc's table is read through unrepaired once it has
// (unless unrepaired is null or can give no handle).
std::shared_ptr<const ImageSource> makeStreamObjectSource(
    DocumentRef doc, std::shared_ptr<UnrepairedHandle> unrepaired);

// Image XObjects holding JPEG 2000 data, named and reached likewise: decoded whole, at most at
// the declared size, delivered at 8 bits per component: colour as stored (never multiplied by
// alpha), alpha dropped, and for an Indexed image the stored indices rather than the file's own
// palette.
std::shared_ptr<const ImageSource> makeJpxSource(DocumentRef doc,
                                                 std::shared_ptr<UnrepairedHandle> unrepaired);

// Inline image data as MuPDF read it from the content stream (the image's compressed buffer).
// Takes a reference to image.
std::shared_ptr<const ImageSource> makeInlineSource(fz_image* image);

// A stream of dataLength zero bytes, for images whose data cannot be reached.
std::unique_ptr<SampleStream> makeZeroStream(std::uint64_t length);

}  // namespace viewer::pdf
