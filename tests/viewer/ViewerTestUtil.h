// Helpers shared by the PDF layer's tests: opening a built fixture, flattening the element
// tree, reading a sample stream to its end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/PdfBuilder.h"
#include "viewer/pdf/DecodeLimits.h"
#include "viewer/pdf/PdfDocument.h"

namespace viewertest {

using viewer::pdf::ImageElement;
using viewer::pdf::PageContent;

// The image elements of a content tree in drawing order, entering containers.
std::vector<const ImageElement*> imagesOf(const PageContent& content);

// Everything a sample stream delivers, read in chunks of `chunk` bytes.
std::vector<std::uint8_t> readAll(const ImageElement& image, std::size_t chunk = 7);

// A one-page fixture drawing one image XObject named Im0, saved and reopened.
struct OpenedImage {
    std::unique_ptr<viewer::pdf::PdfDocument> doc;
    std::unique_ptr<PageContent> content;
    const ImageElement* image = nullptr;
};
OpenedImage openSingleImage(const testsupport::TempDir& dir, const testsupport::ImageSpec& recipe,
                            const std::string& extraColorSpaces = "");
OpenedImage openSingleInlineImage(const testsupport::TempDir& dir,
                                  const testsupport::ImageSpec& recipe,
                                  const std::string& colorSpaceResources = "");

// MuPDF's own full decode of the first image XObject of a page (Decode applied, as MuPDF
// renders it): 8-bit samples with its component count.
struct ReferenceDecode {
    int width = 0, height = 0, components = 0;
    std::vector<std::uint8_t> samples;
};
ReferenceDecode mupdfDecode(const std::filesystem::path& file, int pageIndex);

// Sets the PDF layer's limits for the life of the object, then restores the previous ones.
class ScopedDecodeLimits {
  public:
    explicit ScopedDecodeLimits(const viewer::pdf::DecodeLimits& limits)
        : saved_(viewer::pdf::decodeLimits()) {
        viewer::pdf::setDecodeLimits(limits);
    }
    ~ScopedDecodeLimits() { viewer::pdf::setDecodeLimits(saved_); }
    ScopedDecodeLimits(const ScopedDecodeLimits&) = delete;
    ScopedDecodeLimits& operator=(const ScopedDecodeLimits&) = delete;

  private:
    viewer::pdf::DecodeLimits saved_;
};

// The default limits with the pixel limit lifted, for tests of what lies beyond it.
inline viewer::pdf::DecodeLimits withoutPixelLimit() {
    viewer::pdf::DecodeLimits limits;
    limits.imagePixels = UINT64_MAX;
    return limits;
}

// A PDF of the given objects, numbered from 1 (object 1 the catalogue), written by hand so that
// objects may say anything, themselves included, with a classic xref table. The table entries of
// objects from `misplacedFrom` on (0: none) point `misplacedBy` bytes past their objects: MuPDF
// rebuilds the table when it first reads one of them.
std::string handWrittenPdf(const std::vector<std::string>& objects, std::size_t misplacedFrom = 0,
                           std::size_t misplacedBy = 0);

// Path of a file of the shared corpus; empty when the corpus is not there.
std::filesystem::path corpusFile(const std::string& name);

}  // namespace viewertest
