// The scrolling list of the tool window: one row per image of the page in view.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/Wnd.h"
#include "plugin/render/ThumbnailSize.h"

class ThumbnailCell;

class ThumbnailPanel : public CWnd {
  public:
    ThumbnailPanel() = default;
    ~ThumbnailPanel() override;

    // Creates the child window with its scroll bar disabled.
    BOOL create(const RECT& rect, CWnd* parent, UINT id);
    // Replaces all rows; the first row, if any, is selected.
    void populate(const std::vector<ThumbnailSize>& sizes);
    // The tool window passes its wheel messages here; always true.
    BOOL handleWheel(UINT flags, short delta, CPoint point);

    // Rows are 44 pixels high and overlap their neighbours by one.
    static constexpr int kRowPitch = 43;
    // The scroll bar's range never exceeds this.
    static constexpr int kMaxScrollRange = 32000;
    // Row indices travel in the high word of a command.
    static constexpr std::size_t kMaxRows = 0xFFFF;

    std::uint16_t selectedIndex = 0;
    std::vector<ThumbnailCell*> cells;
    std::int32_t contentHeight = 0;
    std::int32_t scrollOffset = 0;
    double scrollScale = 1.0;
    bool scrollEnabled = false;
    UINT controlId = 0;

  protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);

  private:
    // A scroll-bar request (SB_...), pos in scroll-bar units for the thumb.
    void scrollRequest(UINT code, UINT pos);
    // Moves the contents down by d pixels (up when negative) and the thumb with them.
    void scrollBy(int d);
    // Range, scrollScale and the bar's maximum for the client height; the range is 0 or less
    // when everything fits.
    std::int32_t updateRange(int clientHeight, BOOL redraw);
    int clientHeight() const;
    void deleteCells();

    DECLARE_MESSAGE_MAP()
};
