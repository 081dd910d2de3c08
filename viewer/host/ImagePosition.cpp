#include "viewer/host/ImagePosition.h"

#include <vector>

namespace viewer {

namespace {

// The one-based number of image among the image elements of content, 0 when absent. An
// explicit stack: a hostile file may nest marked content deeper than the call stack allows.
int imageNumber(const pdf::PageContent& content, const pdf::Element* image) {
    struct Level {
        const pdf::PageContent* content;
        std::size_t next;
    };
    std::vector<Level> stack{{&content, 0}};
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
            if (e == image) {
                return count;
            }
        } else if (e->kind == pdf::ElementKind::Container) {
            stack.push_back({&static_cast<const pdf::ContainerElement*>(e)->content, 0});
        }
    }
    return 0;
}

}  // namespace

std::optional<ImagePosition> findImage(const PDDocRec& doc, const pdf::Element* image) {
    for (const auto& [index, page] : doc.pages) {
        if (!page || !page->content) {
            continue;
        }
        if (int n = imageNumber(*page->content, image); n > 0) {
            return ImagePosition{index + 1, n};
        }
    }
    return std::nullopt;
}

}  // namespace viewer
