// The image elements of one page content, in drawing order. The handles belong to the content.
#pragma once

#include <cstddef>
#include <vector>

#include "sdk/CoreTypes.h"

class ImageList {
  public:
    void append(PDEElement element);
    std::size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    PDEElement operator[](std::size_t i) const { return elements_[i]; }

  private:
    std::vector<PDEElement> elements_;
};

// Appends every image element of content, entering marked-content containers.
void collectPageImages(PDEContent content, ImageList& list);

struct PlacedSize {
    double width;
    double height;
};
PlacedSize placedSize(const ASFixedMatrix& matrix);
std::int32_t snapResolution(double value);
