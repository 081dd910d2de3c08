// The image draws of one page content, in drawing order. The handles belong to the content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdk/CoreTypes.h"

// x' = a x + c y + e, y' = b x + d y + f, in points.
struct PlacementMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
PlacementMatrix toPlacement(const ASFixedMatrix& matrix);
PlacementMatrix concat(const PlacementMatrix& first, const PlacementMatrix& then);

// One draw of an image. An image inside forms is placed by its own matrix (in the space of the
// innermost form) followed by formToPage, the product of every form's /Matrix and the CTM it
// was drawn with, up to the page.
struct ImageDraw {
    PDEElement element = nullptr;
    bool inForm = false;
    PlacementMatrix formToPage;
};

class ImageList {
  public:
    void append(PDEElement element);
    void append(const ImageDraw& draw);
    // Appends a draw inside forms placed by the placement that addPlacement returned.
    void append(PDEElement element, std::uint32_t placement);
    // Keeps one formToPage for draws inside the same form; returns what append takes.
    std::uint32_t addPlacement(const PlacementMatrix& formToPage);
    std::size_t size() const { return draws_.size(); }
    bool empty() const { return draws_.empty(); }
    PDEElement operator[](std::size_t i) const { return draws_[i].element; }
    ImageDraw draw(std::size_t i) const;

    // Forms the walk did not enter: one drawn inside itself (directly or through other
    // forms), one nested past kMaxFormDepth, one past kMaxFormDraws or kMaxFormElements on
    // the page, and one whose content the host could not deliver (it has recorded why).
    std::uint32_t cyclicForms = 0;
    std::uint32_t formsTooDeep = 0;
    std::uint32_t formsPastLimit = 0;
    std::uint32_t unreadableForms = 0;

  private:
    // A page may draw tens of thousands of images, most of them outside forms: each entry
    // names its placement rather than holding it.
    struct Entry {
        PDEElement element;
        std::uint32_t placement;  // one past its index in placements_; 0 outside forms
    };
    std::vector<Entry> draws_;
    std::vector<PlacementMatrix> placements_;
};

struct CatalogueOptions {
    bool enterForms = false;
};

// Forms nested deeper than this are no real document's; the catalogue does not enter them.
inline constexpr int kMaxFormDepth = 64;
// Form draws entered on one page at most: forms that each draw the next several times
// multiply, and a few levels would otherwise list millions of draws. Nor are forms entered
// once the elements walked inside forms on the page pass kMaxFormElements: a large form drawn
// many times would otherwise be walked for ever.
inline constexpr std::uint32_t kMaxFormDraws = 1u << 16;
inline constexpr std::uint64_t kMaxFormElements = std::uint64_t{1} << 24;

// Appends every image element of content, entering marked-content containers, and with
// options.enterForms the forms it draws, in drawing order: one entry per draw.
void collectPageImages(PDEContent content, ImageList& list, const CatalogueOptions& options = {});

struct PlacedSize {
    double width;
    double height;
};
PlacedSize placedSize(const ASFixedMatrix& matrix);
PlacedSize placedSize(const PlacementMatrix& matrix);
std::int32_t snapResolution(double value);
