#include "viewer/host/ImageDraws.h"

#include <algorithm>
#include <new>
#include <vector>

#include "viewer/pdf/ContentWalker.h"

namespace viewer {

namespace {

const pdf::PageContent* contentOf(const pdf::FormElement& form, FormEntry forms) {
    if (forms == FormEntry::WalkedOnly) {
        return pdf::walkedFormContent(form);
    }
    try {
        return &pdf::formContent(form);
    } catch (const pdf::PdfError&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

FormsNotEntered forEachImageDraw(const pdf::PageContent& page, FormEntry forms,
                                 const std::function<bool(const pdf::ImageElement&, bool)>& image) {
    // An explicit stack: a hostile file may nest deeper than the call stack allows.
    struct Level {
        const pdf::PageContent* content;
        std::size_t next;
        int formDepth;
        const pdf::PageContent* form;  // the innermost form's content, null on the page
    };
    FormsNotEntered notEntered;
    std::uint64_t formDraws = 0, formElements = 0;
    std::vector<Level> stack{{&page, 0, 0, nullptr}};
    // The forms entered to reach the top of the stack, at most kMaxFormDepth: what a cycle is
    // looked for in, however deep marked content nests around them.
    std::vector<const pdf::PageContent*> formPath;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.content->elements.size()) {
            if (level.form != nullptr && level.content == level.form) {
                formPath.pop_back();
            }
            stack.pop_back();
            continue;
        }
        const pdf::Element* e = level.content->elements[level.next++].get();
        const Level at = level;  // a push below may move level
        formElements += at.form != nullptr;
        if (e->kind == pdf::ElementKind::Image) {
            if (!image(static_cast<const pdf::ImageElement&>(*e), at.form != nullptr)) {
                break;
            }
        } else if (e->kind == pdf::ElementKind::Container) {
            stack.push_back(
                {&static_cast<const pdf::ContainerElement*>(e)->content, 0, at.formDepth, at.form});
        } else if (e->kind == pdf::ElementKind::Form && forms != FormEntry::None) {
            if (at.formDepth >= kMaxFormDepth || formDraws >= kMaxFormDraws) {
                ++notEntered.pastLimits;
                continue;
            }
            if (formElements >= kMaxFormElements) {
                ++notEntered.pastLimits;
                ++notEntered.pastElementLimit;
                continue;
            }
            const pdf::PageContent* inner =
                contentOf(static_cast<const pdf::FormElement&>(*e), forms);
            if (inner == nullptr) {
                ++notEntered.unreadable;
            } else if (std::find(formPath.begin(), formPath.end(), inner) != formPath.end()) {
                ++notEntered.cyclic;
            } else {
                ++formDraws;
                stack.push_back({inner, 0, at.formDepth + 1, inner});
                formPath.push_back(inner);
            }
        }
    }
    return notEntered;
}

}  // namespace viewer
