// One row of the thumbnail list: the image's number in a small box and its thumbnail, or a
// picture standing for a thumbnail that is not shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"

class ThumbnailCell : public CWnd {
  public:
    ThumbnailCell();

    // A hidden child of panel with control identifier index; a thumbnail of 0 × 0 shows the
    // missing-thumbnail picture.
    BOOL create(const RECT& rect, CWnd* panel, int thumbWidth, int thumbHeight,
                std::uint16_t index);
    // Both repaint at once.
    void setSelected(bool selected);
    // Takes thumbWidth × thumbHeight × 3 bytes of R G B; a buffer of any other size is
    // dropped, so painting never reads past it.
    void setThumbnail(std::vector<std::uint8_t> pixels);

    std::vector<std::uint8_t> rgb;  // empty until set
    std::int32_t thumbWidth = 0;
    std::int32_t thumbHeight = 0;
    bool selected = false;
    std::uint16_t index = 0;
    std::string label;

  protected:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);

  private:
    void repaintNow();
    void paintNumberBox(CDC& dc, const RECT& client);
    void paintThumbnail(CDC& dc);

    CFont labelFont_;

    DECLARE_MESSAGE_MAP()
};
