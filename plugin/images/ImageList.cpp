#include "plugin/images/ImageList.h"

#include <algorithm>

#include "sdk/HostCalls.h"
#include "sdk/HostException.h"

void ImageList::append(PDEElement element) {
    draws_.push_back(Entry{element, 0});
}

void ImageList::append(const ImageDraw& draw) {
    if (!draw.inForm) {
        append(draw.element);
        return;
    }
    append(draw.element, addPlacement(draw.formToPage));
}

void ImageList::append(PDEElement element, std::uint32_t placement) {
    draws_.push_back(Entry{element, placement});
}

std::uint32_t ImageList::addPlacement(const PlacementMatrix& formToPage) {
    placements_.push_back(formToPage);
    return static_cast<std::uint32_t>(placements_.size());
}

ImageDraw ImageList::draw(std::size_t i) const {
    const Entry& entry = draws_[i];
    if (entry.placement == 0) {
        return ImageDraw{entry.element, false, {}};
    }
    return ImageDraw{entry.element, true, placements_[entry.placement - 1]};
}

PlacementMatrix toPlacement(const ASFixedMatrix& m) {
    constexpr double kUnit = 1.0 / 65536.0;
    return PlacementMatrix{m.a * kUnit, m.b * kUnit, m.c * kUnit,
                           m.d * kUnit, m.h * kUnit, m.v * kUnit};
}

PlacementMatrix concat(const PlacementMatrix& m, const PlacementMatrix& t) {
    return PlacementMatrix{m.a * t.a + m.b * t.c,       m.a * t.b + m.b * t.d,
                           m.c * t.a + m.d * t.c,       m.c * t.b + m.d * t.d,
                           m.e * t.a + m.f * t.c + t.e, m.e * t.b + m.f * t.d + t.f};
}

namespace {

// One content being walked: the page's, a marked-content group's or a form's.
struct Level {
    PDEContent content;
    ASInt32 count;
    ASInt32 next;
    int formDepth;                // forms entered to reach it
    PDEContent form;              // the content of the innermost form, null on the page
    PlacementMatrix formToPage;   // its space to the page's
    std::size_t formLevel = 0;    // inside a form: where the form's own level is on the stack
    std::uint32_t placement = 0;  // a form's own level: formToPage in the list, once it is there
};

// A form's level is the one walking the form's own content.
bool isFormLevel(const Level& level) {
    return level.form != nullptr && level.content == level.form;
}

bool onPath(const std::vector<PDEContent>& formPath, PDEContent form) {
    return std::find(formPath.begin(), formPath.end(), form) != formPath.end();
}

// What the walk of one page has spent inside forms.
struct FormWork {
    std::uint32_t draws = 0;
    std::uint64_t elements = 0;
};

// Fills out with the level of the form that element draws from level; false when the form is
// not entered.
bool enterForm(PDEElement element, const Level& level, const std::vector<PDEContent>& formPath,
               ImageList& list, FormWork& work, Level& out) {
    if (level.formDepth >= kMaxFormDepth) {
        ++list.formsTooDeep;
        return false;
    }
    if (work.draws >= kMaxFormDraws || work.elements >= kMaxFormElements) {
        ++list.formsPastLimit;
        return false;
    }
    PDEContent inner = nullptr;
    ASFixedMatrix drawn{}, own{};
    try {
        inner = PDEFormGetContent(element);
        PDEElementGetMatrix(element, &drawn);
        PDEFormGetMatrix(element, &own);
    } catch (const ASException&) {
        ++list.unreadableForms;  // the images outside it are still listed
        return false;
    }
    // A form drawn inside itself would be walked for ever; the host hands out one content
    // per form, so its handle tells the form (a host that did not would meet the depth limit).
    if (inner == nullptr || onPath(formPath, inner)) {
        list.cyclicForms += inner != nullptr;
        return false;
    }
    ++work.draws;
    const PlacementMatrix toPage =
        concat(concat(toPlacement(own), toPlacement(drawn)), level.formToPage);
    out = Level{inner, PDEContentGetNumElems(inner), 0, level.formDepth + 1, inner, toPage};
    return true;
}

}  // namespace

void collectPageImages(PDEContent content, ImageList& list, const CatalogueOptions& options) {
    // Marked-content groups and forms nest to any depth; an explicit stack keeps a hostile
    // file from exhausting the call stack while keeping drawing order.
    std::vector<Level> stack{{content, PDEContentGetNumElems(content), 0, 0, nullptr, {}}};
    // The contents of the forms entered to reach the top of the stack, at most kMaxFormDepth:
    // what a cycle is looked for in, however deep marked content nests around them.
    std::vector<PDEContent> formPath;
    FormWork work;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.count) {
            if (isFormLevel(level)) {
                formPath.pop_back();
            }
            stack.pop_back();
            continue;
        }
        const PDEElement element = PDEContentGetElem(level.content, level.next++);
        work.elements += level.form != nullptr;
        const ASInt32 type = PDEObjectGetType(element);
        if (type == kPDEImage) {
            if (level.form == nullptr) {
                list.append(element);
                continue;
            }
            // The draws inside one form draw share its placement, listed once.
            Level& owner = stack[level.formLevel];
            if (owner.placement == 0) {
                owner.placement = list.addPlacement(owner.formToPage);
            }
            list.append(element, owner.placement);
        } else if (type == kPDEContainer) {
            const PDEContent inner = PDEContainerGetContent(element);
            Level group{inner,
                        PDEContentGetNumElems(inner),
                        0,
                        level.formDepth,
                        level.form,
                        level.formToPage,
                        level.formLevel};
            stack.push_back(group);  // level is not used after this: the push may move it
        } else if (type == kPDEForm && options.enterForms) {
            Level form{};
            if (enterForm(element, level, formPath, list, work, form)) {
                form.formLevel = stack.size();
                stack.push_back(form);  // level is not used after this: the push may move it
                formPath.push_back(form.form);
            }
        }
    }
}
