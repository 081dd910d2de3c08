// The strip between the tool window's caption and its list: size, resolution and colour of
// the selected image.
#pragma once

#include <string>

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"

class ImageInfoPanel : public CWnd {
  public:
    ImageInfoPanel();

    BOOL create(const RECT& rect, CWnd* parent, UINT id);
    // Empties the five texts and repaints at once.
    void clear();
    // Invalidates, erases and repaints at once.
    void repaintNow();

    std::string widthText;
    std::string heightText;
    std::string colorText;
    std::string xResolutionText;
    std::string yResolutionText;
    UINT controlId = 0;

  protected:
    void OnPaint();

  private:
    CFont font_;

    DECLARE_MESSAGE_MAP()
};
