#include "viewer/host/ImagePosition.h"

#include "viewer/host/ImageDraws.h"

namespace viewer {

namespace {

// The one-based number of image among the image draws of content, 0 when absent; an image
// drawn more than once is found at its drawing-th draw, or at its last.
int imageNumber(const pdf::PageContent& content, const pdf::Element* image, bool enterForms,
                int drawing) {
    int count = 0, found = 0, draws = 0;
    forEachImageDraw(content, enterForms ? FormEntry::WalkedOnly : FormEntry::None,
                     [&](const pdf::ImageElement& e, bool) {
                         ++count;
                         if (&e == image) {
                             found = count;
                             ++draws;
                         }
                         return draws < drawing;
                     });
    return found;
}

}  // namespace

std::optional<ImagePosition> findImage(const PDDocRec& doc, const pdf::Element* image,
                                       bool enterForms, int drawing) {
    for (const auto& [index, page] : doc.pages) {
        if (!page || !page->content) {
            continue;
        }
        if (int n = imageNumber(*page->content, image, enterForms, drawing); n > 0) {
            return ImagePosition{index + 1, n};
        }
    }
    return std::nullopt;
}

}  // namespace viewer
