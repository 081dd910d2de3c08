#include "viewer/host/ImagePosition.h"

#include <vector>

namespace viewer {

namespace {

// Numbers every image element of the page's content, one-based, into the document's index. An
// explicit stack: a hostile file may nest marked content deeper than the call stack allows.
void indexImages(PDDocRec& doc, PDPageRec& page) {
    struct Level {
        const pdf::PageContent* content;
        std::size_t next;
    };
    std::vector<Level> stack{{page.content.get(), 0}};
    int count = 0;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.content->elements.size()) {
            stack.pop_back();
            continue;
        }
        const pdf::Element* e = level.content->elements[level.next++].get();
        if (e->kind == pdf::ElementKind::Image) {
            ++count;
            page.indexedImages.push_back(e);
            doc.imagePositions.emplace(e, ImagePosition{page.index + 1, count});
        } else if (e->kind == pdf::ElementKind::Container) {
            stack.push_back({&static_cast<const pdf::ContainerElement*>(e)->content, 0});
        }
    }
    page.imagesIndexed = true;
}

}  // namespace

std::optional<ImagePosition> findImage(PDDocRec& doc, const pdf::Element* image) {
    if (auto found = doc.imagePositions.find(image); found != doc.imagePositions.end()) {
        return found->second;
    }
    // Not among the pages numbered so far: number the loaded pages that are not yet.
    bool added = false;
    for (auto& [index, page] : doc.pages) {
        if (page && page->content && !page->imagesIndexed) {
            indexImages(doc, *page);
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
