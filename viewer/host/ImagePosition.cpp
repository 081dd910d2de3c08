#include "viewer/host/ImagePosition.h"

#include "viewer/host/ImageDraws.h"

namespace viewer {

namespace {

// Numbers the image draws of the page's content, one-based and in drawing order as the
// catalogue lists them, into the document's index; an image drawn more than once keeps the
// number of its first draw.
void indexImages(PDDocRec& doc, PDPageRec& page, bool enterForms) {
    int count = 0;
    forEachImageDraw(
        *page.content, enterForms ? FormEntry::WalkedOnly : FormEntry::None,
        [&](const pdf::ImageElement& e, bool) {
            ++count;
            if (doc.imagePositions.emplace(&e, ImagePosition{page.index + 1, count}).second) {
                page.indexedImages.push_back(&e);
            }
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

}  // namespace

std::optional<ImagePosition> findImage(PDDocRec& doc, const pdf::Element* image, bool enterForms) {
    dropStaleNumbers(doc, enterForms);
    if (auto found = doc.imagePositions.find(image); found != doc.imagePositions.end()) {
        return found->second;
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
            return found->second;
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
