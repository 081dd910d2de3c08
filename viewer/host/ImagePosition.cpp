#include "viewer/host/ImagePosition.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "viewer/host/DrawnImages.h"
#include "viewer/pdf/ContentWalker.h"

namespace viewer {

namespace {

// The one-based number of image among the image draws of content, 0 when absent. An explicit
// stack: a hostile file may nest marked content deeper than the call stack allows. With
// enterForms, the forms already walked are entered as the catalogue enters them (a form not
// inside itself, to the same depth and number of draws); an image drawn more than once is
// found at its first draw.
int imageNumber(const pdf::PageContent& content, const pdf::Element* image, bool enterForms) {
    struct Level {
        const pdf::PageContent* content;
        std::size_t next;
        int formDepth;
        const pdf::PageContent* form;
    };
    std::vector<Level> stack{{&content, 0, 0, nullptr}};
    std::uint64_t formDraws = 0;
    int count = 0;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.content->elements.size()) {
            stack.pop_back();
            continue;
        }
        const pdf::Element* e = level.content->elements[level.next++].get();
        const Level at = level;  // a push below may move level
        if (e->kind == pdf::ElementKind::Image) {
            ++count;
            if (e == image) {
                return count;
            }
        } else if (e->kind == pdf::ElementKind::Container) {
            stack.push_back(
                {&static_cast<const pdf::ContainerElement*>(e)->content, 0, at.formDepth, at.form});
        } else if (e->kind == pdf::ElementKind::Form && enterForms &&
                   at.formDepth < kMaxFormDepth && formDraws < kMaxFormDraws) {
            const pdf::PageContent* inner =
                pdf::walkedFormContent(static_cast<const pdf::FormElement&>(*e));
            const bool onPath = std::any_of(stack.begin(), stack.end(),
                                            [&](const Level& l) { return l.form == inner; });
            if (inner != nullptr && !onPath) {
                ++formDraws;
                stack.push_back({inner, 0, at.formDepth + 1, inner});
            }
        }
    }
    return 0;
}

}  // namespace

std::optional<ImagePosition> findImage(const PDDocRec& doc, const pdf::Element* image,
                                       bool enterForms) {
    for (const auto& [index, page] : doc.pages) {
        if (!page || !page->content) {
            continue;
        }
        if (int n = imageNumber(*page->content, image, enterForms); n > 0) {
            return ImagePosition{index + 1, n};
        }
    }
    return std::nullopt;
}

}  // namespace viewer
