// The scrolling list of the tool window: one row per image of the page in view.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/Wnd.h"
#include "plugin/render/ThumbnailSize.h"

class ThumbnailCell;

class ThumbnailPanel : public CWnd {
  public:
    // Creates the child window with its scroll bar disabled.
    BOOL create(const RECT& rect, CWnd* parent, UINT id);
    // Replaces all rows; the first row, if any, is selected.
    void populate(const std::vector<ThumbnailSize>& sizes);
    // The tool window passes its wheel messages here; always true.
    BOOL handleWheel(UINT flags, short delta, CPoint point);

    std::uint16_t selectedIndex = 0;
    std::vector<ThumbnailCell*> cells;
    std::int32_t contentHeight = 0;
    std::int32_t scrollOffset = 0;
    double scrollScale = 1.0;
    bool scrollEnabled = false;
};
