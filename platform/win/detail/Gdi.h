// Graphics objects and device contexts behind the GDI handles.
#pragma once

#include <memory>

#include "platform/win/WinGdi.h"
#include "platform/win/detail/Font.h"
#include "platform/win/detail/Region.h"
#include "platform/win/detail/Surface.h"

namespace winsys {

struct GdiObject {
    enum class Kind { Pen, Brush, Font, Bitmap } kind;
    bool stock = false;
    // Pen.
    int penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF color = 0;  // pen or solid brush colour
    // Brush: solid unless hollow or patterned.
    bool hollow = false;
    std::shared_ptr<Surface> pattern;
    // Font.
    LOGFONTA logFont{};
    std::shared_ptr<Font> font;
    // Bitmap.
    std::shared_ptr<Surface> bitmap;
};

struct DeviceContext {
    HWND hwnd = nullptr;
    bool memory = false;  // draws on the selected bitmap instead of the screen
    POINT origin{0, 0};   // surface position of logical (0, 0)
    Region clip;          // surface coordinates
    std::shared_ptr<GdiObject> pen, brush, font, bitmap;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    POINT position{0, 0};
    POINT brushOrigin{0, 0};
};

std::shared_ptr<GdiObject> ObjectFromHandle(HGDIOBJ handle);
HGDIOBJ HandleForObject(std::shared_ptr<GdiObject> object);
DeviceContext* DcFromHandle(HDC hdc);
// A device context on a window: its client area or its whole rectangle, clipped to what is
// visible, and optionally further to a screen rectangle.
HDC CreateWindowDc(HWND hwnd, bool clientOnly, const RECT* screenClip);
// What a drawing call on dc may touch.
Clip ClipOf(DeviceContext* dc);
// The font a context draws with (its selected font or the system font).
std::shared_ptr<Font> FontOf(DeviceContext* dc);
std::shared_ptr<Font> SystemFont();
// Colour of a brush at a surface pixel (patterns repeat from the brush origin).
COLORREF BrushColorAt(const GdiObject& brush, const DeviceContext& dc, int x, int y);
void FillWithBrush(DeviceContext* dc, const RECT& logical, const GdiObject& brush);

}  // namespace winsys
