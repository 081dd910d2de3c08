#include "viewer/host/DrawnImages.h"

#include <new>
#include <vector>

#include "viewer/pdf/ContentWalker.h"
#include "viewer/pdf/PdfDocument.h"

namespace viewer {

namespace {

struct Level {
    const pdf::PageContent* content;
    std::size_t next;
    int formDepth;
    const pdf::PageContent* form;  // the innermost form's content, null on the page
};

bool onPath(const std::vector<Level>& stack, const pdf::PageContent* form) {
    for (const Level& level : stack) {
        if (level.form == form) {
            return true;
        }
    }
    return false;
}

const pdf::PageContent* readForm(const pdf::FormElement& form) {
    try {
        return &pdf::formContent(form);
    } catch (const pdf::PdfError&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

DrawnImageCount& DrawnImageCount::operator+=(const DrawnImageCount& o) {
    insideForms += o.insideForms;
    inlineOnPage += o.inlineOnPage;
    inlineInForms += o.inlineInForms;
    cyclicForms += o.cyclicForms;
    formsPastLimits += o.formsPastLimits;
    unreadableForms += o.unreadableForms;
    return *this;
}

DrawnImageCount countDrawnImages(const pdf::PageContent& page) {
    DrawnImageCount count;
    std::uint64_t formDraws = 0;
    std::vector<Level> stack{{&page, 0, 0, nullptr}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.content->elements.size()) {
            stack.pop_back();
            continue;
        }
        const pdf::Element* e = level.content->elements[level.next++].get();
        const Level at = level;  // a push below may move level
        if (e->kind == pdf::ElementKind::Image) {
            const bool inlineData = !static_cast<const pdf::ImageElement*>(e)->external;
            if (at.form != nullptr) {
                ++count.insideForms;
                count.inlineInForms += inlineData;
            } else {
                count.inlineOnPage += inlineData;
            }
        } else if (e->kind == pdf::ElementKind::Container) {
            stack.push_back(
                {&static_cast<const pdf::ContainerElement*>(e)->content, 0, at.formDepth, at.form});
        } else if (e->kind == pdf::ElementKind::Form) {
            if (at.formDepth >= kMaxFormDepth || formDraws >= kMaxFormDraws) {
                ++count.formsPastLimits;
                continue;
            }
            const pdf::PageContent* inner = readForm(static_cast<const pdf::FormElement&>(*e));
            if (inner == nullptr) {
                ++count.unreadableForms;
            } else if (onPath(stack, inner)) {
                ++count.cyclicForms;
            } else {
                ++formDraws;
                stack.push_back({inner, 0, at.formDepth + 1, inner});
            }
        }
    }
    return count;
}

}  // namespace viewer
