/*
 * Draws a button from bitmap resources and turns mouse input into a command for its parent.
 * Painting, enabling and the mouse handlers all go through draw, which loads the picture for a
 * state. A press sets tracking and captures the mouse; moves then switch the picture at the
 * button's edge, and the release ends tracking and posts the command if it happens inside.
 */
#include "plugin/toolwindow/BitmapButton.h"

#include "platform/mfc/Gdi.h"
#include "plugin/resources/ToolWindowResources.h"
#include "plugin/toolwindow/SharedWindowClass.h"

BEGIN_MESSAGE_MAP(BitmapButton, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_ENABLE()
END_MESSAGE_MAP()

BOOL BitmapButton::create(const RECT& rect, UINT normal, UINT pressed, UINT disabled, CWnd* parent,
                          UINT command) {
    normalBitmap = normal;
    pressedBitmap = pressed;
    disabledBitmap = disabled;
    commandId = command;
    return CreateEx(0, sharedWindowClass(), "", WS_CHILD, rect, parent, command);
}

void BitmapButton::setBitmaps(UINT normal, UINT pressed, UINT disabled) {
    normalBitmap = normal;
    pressedBitmap = pressed;
    disabledBitmap = disabled;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void BitmapButton::draw(int state) {
    UINT id = normalBitmap;
    if (state == 1) {
        id = pressedBitmap;
    } else if (state == 2) {
        id = disabledBitmap;
    }
    // Set even when the state has no picture, so OnMouseMove still notices each crossing of the
    // edge.
    if (state != 2) {
        drawnPressed = state == 1;
    }
    if (id == 0 || m_hWnd == nullptr) {
        return;  // a state without a picture keeps what is drawn
    }
    CBitmap bitmap;
    if (!bitmap.Attach(::CreateMappedBitmap(toolWindowResources(), id, 0, nullptr, 0))) {
        return;
    }
    CRect client;
    GetClientRect(&client);
    CDC* dc = GetWindowDC();
    dc->DrawState(CPoint(0, 0), CSize(client.Width(), client.Height()), &bitmap, DST_BITMAP);
    ReleaseDC(dc);
}

void BitmapButton::OnPaint() {
    // Gives a disabled button without a disabled picture its normal one, since draw(2) then
    // changes nothing.
    draw(0);
    // Marks the window as painted; without it the system would keep sending paint messages.
    CPaintDC dc(this);
    draw(IsWindowEnabled() ? 0 : 2);
}

void BitmapButton::OnLButtonDown(UINT flags, CPoint point) {
    tracking = true;
    draw(1);
    // Brings in moves and the release even when the pointer has left the button.
    SetCapture();
    CWnd::OnLButtonDown(flags, point);
}

void BitmapButton::OnMouseMove(UINT flags, CPoint point) {
    if (tracking) {
        CRect client;
        GetClientRect(&client);
        const bool inside = client.PtInRect(point) != FALSE;
        if (drawnPressed && !inside) {
            draw(0);
        } else if (!drawnPressed && inside) {
            draw(1);
        }
    }
    CWnd::OnMouseMove(flags, point);
}

void BitmapButton::OnLButtonUp(UINT flags, CPoint point) {
    if (tracking) {
        ::ReleaseCapture();
        tracking = false;
        draw(0);
        CRect client;
        GetClientRect(&client);
        CWnd* parent = GetParent();
        if (client.PtInRect(point) && parent != nullptr) {
            // Posted rather than sent, so this handler finishes before the parent acts on the
            // command.
            parent->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(commandId), 0), 0);
        }
    }
    CWnd::OnLButtonUp(flags, point);
}

void BitmapButton::OnEnable(BOOL enable) {
    CWnd::OnEnable(enable);
    draw(enable ? 0 : 2);
}
