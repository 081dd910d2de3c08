#include "plugin/images/ImageList.h"

#include "sdk/HostCalls.h"

void ImageList::append(PDEElement element) {
    elements_.push_back(element);
}

void collectPageImages(PDEContent content, ImageList& list) {
    // Marked-content groups nest to any depth; an explicit stack keeps a hostile file from
    // exhausting the call stack while keeping drawing order.
    struct Level {
        PDEContent content;
        ASInt32 count;
        ASInt32 next;
    };
    std::vector<Level> stack{{content, PDEContentGetNumElems(content), 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.count) {
            stack.pop_back();
            continue;
        }
        const PDEElement element = PDEContentGetElem(level.content, level.next++);
        const ASInt32 type = PDEObjectGetType(element);
        if (type == kPDEImage) {
            list.append(element);
        } else if (type == kPDEContainer) {
            const PDEContent inner = PDEContainerGetContent(element);
            stack.push_back({inner, PDEContentGetNumElems(inner), 0});
        }
    }
}
