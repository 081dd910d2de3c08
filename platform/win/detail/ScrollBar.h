// Geometry of a window's vertical scroll bar, shared by painting and mouse tracking.
#pragma once

#include "platform/win/detail/Core.h"

namespace winsys {

struct ScrollGeometry {
    RECT bar{}, up{}, down{}, thumb{};
    bool hasThumb = false;
    int troughTop = 0, troughLength = 0, thumbLength = 0;
};

// In screen coordinates; the thumb stands at trackPos while it is being dragged.
ScrollGeometry VScrollGeometry(const Window* w);
// The scroll position for a thumb whose top is at screen y.
int ScrollPosForThumbTop(const Window* w, int thumbTop);
bool ScrollBarEnabled(const Window* w);

}  // namespace winsys
