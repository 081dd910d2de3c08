#include "viewer/host/ImagePosition.h"

#include <algorithm>

#include "viewer/host/ImageDraws.h"

namespace viewer {

namespace {

// Numbers the image draws of the page's content, one-based and in drawing order as the
// catalogue lists them, into the document's index; an image drawn more than once (inside a
// form drawn again) keeps the number of every draw.
void indexImages(PDDocRec& doc, PDPageRec& page, bool enterForms) {
    int count = 0;
    forEachImageDraw(*page.content, enterForms ? FormEntry::WalkedOnly : FormEntry::None,
                     [&](const pdf::ImageElement& e, bool) {
                         ++count;
                         auto [at, fresh] = doc.imagePositions.try_emplace(&e);
                         if (fresh) {
                             page.indexedImages.push_back(&e);
                         }
                         at->second.push_back(ImagePosition{page.index + 1, count});
                         return true;
                     });
    page.imagesIndexed = true;
}

// Forms are walked when the plug-in first enters them, so a form walked after a page was
// numbered puts images before others of that page: the numbers made before it are void.
void dropStaleNumbers(PDDocRec& doc, bool enterForms) {
    const std::uint64_t generation = doc.formsWalked * 2 + (enterForms ? 1 : 0);
    if (generation == doc.numberedAt) {
        return;
    }
    for (auto& [index, page] : doc.pages) {
        if (page) {
            forgetImagePositions(*page);
        }
    }
    doc.numberedAt = generation;
}

// The drawing-th draw of the image, or its last when it has fewer.
std::optional<ImagePosition> drawOf(const std::vector<ImagePosition>& draws, int drawing) {
    if (draws.empty()) {
        return std::nullopt;
    }
    const std::size_t n = drawing < 1 ? 1 : static_cast<std::size_t>(drawing);
    return draws[std::min(n, draws.size()) - 1];
}

}  // namespace

std::optional<ImagePosition> findImage(PDDocRec& doc, const pdf::Element* image, bool enterForms,
                                       int drawing) {
    dropStaleNumbers(doc, enterForms);
    if (auto found = doc.imagePositions.find(image); found != doc.imagePositions.end()) {
        return drawOf(found->second, drawing);
    }
    // Not among the pages numbered so far: number the loaded pages that are not yet.
    bool added = false;
    for (auto& [index, page] : doc.pages) {
        if (page && page->content && !page->imagesIndexed) {
            indexImages(doc, *page, enterForms);
            added = true;
        }
    }
    if (added) {
        if (auto found = doc.imagePositions.find(image); found != doc.imagePositions.end()) {
            return drawOf(found->second, drawing);
        }
    }
    return std::nullopt;
}

void forgetImagePositions(PDPageRec& page) {
    if (page.doc != nullptr) {
        for (const pdf::Element* e : page.indexedImages) {
            page.doc->imagePositions.erase(e);
        }
    }
    page.indexedImages.clear();
    page.indexedImages.shrink_to_fit();
    page.imagesIndexed = false;
}

}  // namespace viewer
