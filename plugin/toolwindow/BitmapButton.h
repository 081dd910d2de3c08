// A button drawn from bitmaps: normal, pressed and disabled. Press, drag out and back in, and
// release inside sends the command to the parent; releasing outside sends nothing.
#pragma once

#include "platform/mfc/Wnd.h"

class BitmapButton : public CWnd {
  public:
    // A hidden child window of the tool window's class; the caller shows it.
    BOOL create(const RECT& rect, UINT normal, UINT pressed, UINT disabled, CWnd* parent,
                UINT commandId);
    // Stores the three bitmaps and repaints at once.
    void setBitmaps(UINT normal, UINT pressed, UINT disabled);
    // 0 normal, 1 pressed, 2 disabled.
    void draw(int state);

    bool drawnPressed = false;
    bool tracking = false;
    UINT commandId = 0;
    UINT normalBitmap = 0;
    UINT pressedBitmap = 0;
    UINT disabledBitmap = 0;

  protected:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnEnable(BOOL enable);

    DECLARE_MESSAGE_MAP()
};
