// Graphics objects, device contexts, and the paint cycle (BeginPaint, invalidation, updates).
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/win/Desktop.h"
#include "platform/win/WinUser.h"
#include "platform/win/detail/Core.h"
#include "platform/win/detail/Gdi.h"

using namespace winsys;

namespace winsys {

namespace {

// Objects are shared between this table and the contexts they are selected into, while contexts
// belong to the table alone. The stock and sysBrushes maps hold handles into objects, so those
// entries must stay there.
struct GdiState {
    std::map<HGDIOBJ, std::shared_ptr<GdiObject>> objects;
    std::map<HDC, std::unique_ptr<DeviceContext>> dcs;
    std::map<int, HGDIOBJ> stock;
    std::map<int, HGDIOBJ> sysBrushes;
    // Objects and contexts draw numbers from this one counter, so their handles never coincide.
    // The start keeps them clear of the small values that stand for system colours.
    UINT_PTR next = 0x1000;
};

GdiState& State() {
    // Allocated once and never freed, so calls made while static objects are being destroyed still
    // find it.
    static GdiState* state = new GdiState();
    return *state;
}

std::shared_ptr<GdiObject> NewObject(GdiObject::Kind kind) {
    auto o = std::make_shared<GdiObject>();
    o->kind = kind;
    return o;
}

// Makes a stock object the first time its index is asked for and returns the same handle from then
// on. An index not handled here gives null.
HGDIOBJ Stock(int index) {
    GdiState& s = State();
    if (auto it = s.stock.find(index); it != s.stock.end())
        return it->second;
    std::shared_ptr<GdiObject> o;
    switch (index) {
        case WHITE_BRUSH:
        case LTGRAY_BRUSH:
        case GRAY_BRUSH:
        case BLACK_BRUSH:
            o = NewObject(GdiObject::Kind::Brush);
            o->color = index == WHITE_BRUSH    ? RGB(255, 255, 255)
                       : index == LTGRAY_BRUSH ? RGB(192, 192, 192)
                       : index == GRAY_BRUSH   ? RGB(128, 128, 128)
                                               : RGB(0, 0, 0);
            break;
        case NULL_BRUSH:
            o = NewObject(GdiObject::Kind::Brush);
            // FillWithBrush returns at once for a hollow brush, so its colour is never used for
            // filling.
            o->hollow = true;
            break;
        case WHITE_PEN:
        case BLACK_PEN:
        case NULL_PEN:
            o = NewObject(GdiObject::Kind::Pen);
            o->color = index == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0);
            o->penStyle = index == NULL_PEN ? PS_NULL : PS_SOLID;
            break;
        case SYSTEM_FONT:
        case DEFAULT_GUI_FONT: {
            o = NewObject(GdiObject::Kind::Font);
            o->logFont = DialogLogFont(index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL);
            o->font = Font::Create(o->logFont);
            break;
        }
        default:
            return nullptr;
    }
    // The mark makes DeleteObject leave the object in place; without it a deletion would leave a
    // dead handle in the stock map.
    o->stock = true;
    HGDIOBJ h = HandleForObject(o);
    s.stock[index] = h;
    return h;
}

}  // namespace

// Gives null for a null or unknown handle. The caller gets a shared reference, which outlasts a
// later DeleteObject.
std::shared_ptr<GdiObject> ObjectFromHandle(HGDIOBJ handle) {
    GdiState& s = State();
    // Brushes may be given as a system colour index + 1.
    UINT_PTR v = reinterpret_cast<UINT_PTR>(handle);
    // A value of 6 means colour index 5, whose brush is made on first use. Zero is left out
    // because it is the null handle.
    if (v > 0 && v <= COLOR_COUNT)
        handle = GetSysColorBrush(static_cast<int>(v - 1));
    auto it = s.objects.find(handle);
    return it == s.objects.end() ? nullptr : it->second;
}

// Registers the object under a fresh number, stepping by 4. The table keeps its own reference
// until DeleteObject drops it.
HGDIOBJ HandleForObject(std::shared_ptr<GdiObject> object) {
    GdiState& s = State();
    HGDIOBJ h = reinterpret_cast<HGDIOBJ>(s.next);
    s.next += 4;
    s.objects[h] = std::move(object);
    return h;
}

// The pointer is borrowed: it is good only until the context is released, deleted or cleared by
// ResetGdi.
DeviceContext* DcFromHandle(HDC hdc) {
    auto& dcs = State().dcs;
    auto it = dcs.find(hdc);
    return it == dcs.end() ? nullptr : it->second.get();
}

// Gives a new context its handle and its starting black pen and white brush. A font is not set
// here, as FontOf supplies one when the slot is empty.
static HDC AddDc(std::unique_ptr<DeviceContext> dc) {
    GdiState& s = State();
    HDC h = reinterpret_cast<HDC>(s.next);
    s.next += 4;
    dc->pen = ObjectFromHandle(Stock(BLACK_PEN));
    dc->brush = ObjectFromHandle(Stock(WHITE_BRUSH));
    s.dcs[h] = std::move(dc);
    return h;
}

// Builds a context for a window, or for the screen when the handle is null. Clip and origin are
// both in screen coordinates: the clip limits what may be painted, and the origin is added to
// logical coordinates. An extra screen rectangle can only narrow the clip.
HDC CreateWindowDc(HWND hwnd, bool clientOnly, const RECT* screenClip) {
    Window* w = hwnd ? FromHandle(hwnd) : Root();
    if (!w)
        return nullptr;
    auto dc = std::make_unique<DeviceContext>();
    dc->hwnd = w->handle;
    if (w == Root()) {
        // The screen: drawing on it goes over every window.
        dc->clip = Region{Root()->rect};
        dc->origin = POINT{0, 0};
    } else {
        dc->clip = VisibleRegion(w, clientOnly);
        // Logical (0, 0) is the corner of the client area or of the whole window, matching the
        // region chosen above.
        RECT r = clientOnly ? ClientScreenRect(w) : WindowScreenRect(w);
        dc->origin = POINT{r.left, r.top};
    }
    if (screenClip)
        dc->clip = IntersectRegion(dc->clip, *screenClip);
    if (w->font)
        dc->font = ObjectFromHandle(w->font);
    return AddDc(std::move(dc));
}

// Tells drawing code which surface to write to and where. A window context draws on the live
// canvas within its visible region, a memory context on its selected bitmap.
Clip ClipOf(DeviceContext* dc) {
    Clip c;
    if (!dc)
        return c;
    if (dc->memory) {
        // With no bitmap selected the region stays empty, so a loop over its rectangles touches no
        // pixel.
        if (dc->bitmap && dc->bitmap->bitmap) {
            c.surface = dc->bitmap->bitmap.get();
            // The clip of a memory context starts far larger than most bitmaps, so it must be cut
            // to the surface before pixels are written.
            c.region = IntersectRegion(dc->clip, c.surface->bounds());
        }
        return c;
    }
    c.surface = &LiveCanvas();
    c.region = dc->clip;
    return c;
}

std::shared_ptr<Font> SystemFont() {
    return ObjectFromHandle(Stock(DEFAULT_GUI_FONT))->font;
}

// Falls back to the system font for a null context, an empty font slot or an object without a
// font.
std::shared_ptr<Font> FontOf(DeviceContext* dc) {
    if (dc && dc->font && dc->font->font)
        return dc->font->font;
    return SystemFont();
}

// Takes surface coordinates and finds the matching pixel of the repeating pattern. Without a
// usable pattern it gives the plain colour.
COLORREF BrushColorAt(const GdiObject& brush, const DeviceContext& dc, int x, int y) {
    if (!brush.pattern || brush.pattern->width <= 0 || brush.pattern->height <= 0)
        return brush.color;
    const int w = brush.pattern->width, h = brush.pattern->height;
    // The second modulo handles points left of the brush origin: with a width of 8, -3 % 8 is -3,
    // adding 8 gives 5, and the pattern continues unbroken.
    int px = ((x - dc.origin.x - dc.brushOrigin.x) % w + w) % w;
    int py = ((y - dc.origin.y - dc.brushOrigin.y) % h + h) % h;
    return brush.pattern->get(px, py);
}

// Takes a rectangle in the context's logical coordinates and moves it by the origin. Solid colours
// go to FillRegion, patterns are written pixel by pixel. The context must not be null.
void FillWithBrush(DeviceContext* dc, const RECT& logical, const GdiObject& brush) {
    if (brush.hollow)
        return;
    Clip clip = ClipOf(dc);
    RECT r = Offset(logical, dc->origin.x, dc->origin.y);
    if (!brush.pattern) {
        FillRegion(clip, r, brush.color);
        return;
    }
    for (const RECT& c : clip.region) {
        // Only the part inside this clip rectangle is visited, which keeps the writes within the
        // region.
        RECT i = Intersect(r, c);
        for (int y = i.top; y < i.bottom; ++y)
            for (int x = i.left; x < i.right; ++x)
                clip.surface->set(x, y, BrushColorAt(brush, *dc, x, y));
    }
}

// Drops the contexts but keeps the objects, the stock handles and the counter, so object handles
// already given out stay valid and no number is used twice.
void ResetGdi() {
    GdiState& s = State();
    s.dcs.clear();
}

}  // namespace winsys

HGDIOBJ GetStockObject(int index) {
    return Stock(index);
}

// Returns one shared brush for each colour index, or null outside 0 to COLOR_COUNT - 1. The
// brushes are marked as stock, so DeleteObject does not remove them.
HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= COLOR_COUNT)
        return nullptr;
    GdiState& s = State();
    if (auto it = s.sysBrushes.find(index); it != s.sysBrushes.end())
        return static_cast<HBRUSH>(it->second);
    auto o = NewObject(GdiObject::Kind::Brush);
    o->color = SysColor(index);
    o->stock = true;
    HGDIOBJ h = HandleForObject(o);
    s.sysBrushes[index] = h;
    return static_cast<HBRUSH>(h);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    auto o = NewObject(GdiObject::Kind::Pen);
    o->penStyle = style;
    // A width of 0 or less becomes 1, so a pen is at least one pixel wide.
    o->penWidth = std::max(1, width);
    // Keeps the three colour bytes and drops the top one, which holds no colour.
    o->color = color & 0xFFFFFF;
    return static_cast<HPEN>(HandleForObject(o));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto o = NewObject(GdiObject::Kind::Brush);
    o->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(HandleForObject(o));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    auto b = ObjectFromHandle(bitmap);
    if (!b || b->kind != GdiObject::Kind::Bitmap || !b->bitmap)
        return nullptr;
    auto o = NewObject(GdiObject::Kind::Brush);
    o->pattern = std::make_shared<Surface>(*b->bitmap);  // the brush keeps its own copy
    return static_cast<HBRUSH>(HandleForObject(o));
}

// Makes the handle without looking for a font file, which waits until the font is first measured
// or drawn. An unknown face name is therefore no failure here.
HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    if (!lf)
        return nullptr;
    auto o = NewObject(GdiObject::Kind::Font);
    o->logFont = *lf;
    o->font = Font::Create(*lf);
    return static_cast<HFONT>(HandleForObject(o));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Copying at most LF_FACESIZE - 1 bytes into the zeroed structure leaves a final zero, so
    // longer names are cut. A null face leaves the name empty, which later selects the sans face.
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

// Returns null for an empty size or a side over 32768, the same limit as the clip of a memory
// context. The source, if given, must supply as many bytes as the surface holds.
HBITMAP CreateBitmapFromRgb(int width, int height, const BYTE* rgb) {
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
        return nullptr;
    auto o = NewObject(GdiObject::Kind::Bitmap);
    o->bitmap = std::make_shared<Surface>(width, height);
    if (rgb)
        std::memcpy(o->bitmap->pixels.data(), rgb, o->bitmap->pixels.size());
    return static_cast<HBITMAP>(HandleForObject(o));
}

// The context argument has no effect, since bitmaps here have a single pixel format.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    return CreateBitmapFromRgb(width, height, nullptr);
}

// Puts the object into the slot for its kind and returns a handle to what was there, so the caller
// can select it back. An unknown context or object changes nothing and gives null.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle) {
    DeviceContext* dc = DcFromHandle(hdc);
    auto o = ObjectFromHandle(handle);
    if (!dc || !o)
        return nullptr;
    std::shared_ptr<GdiObject>* slot = nullptr;
    switch (o->kind) {
        case GdiObject::Kind::Pen:
            slot = &dc->pen;
            break;
        case GdiObject::Kind::Brush:
            slot = &dc->brush;
            break;
        case GdiObject::Kind::Font:
            slot = &dc->font;
            break;
        case GdiObject::Kind::Bitmap:
            // A window context draws on the canvas, so only a memory context can take a bitmap.
            if (!dc->memory)
                return nullptr;
            slot = &dc->bitmap;
            break;
    }
    // This reference keeps the old object alive once the slot is overwritten, as the slot may have
    // been its last owner.
    std::shared_ptr<GdiObject> previous = *slot;
    *slot = o;
    // A context with an empty font slot has been drawing with the default GUI font, so that is the
    // handle returned for restoring it.
    if (!previous) {
        if (o->kind == GdiObject::Kind::Font)
            return Stock(DEFAULT_GUI_FONT);
        return nullptr;
    }
    // Find the previous object's handle (it may have been deleted meanwhile: keep it alive).
    for (auto& [h, obj] : State().objects)
        if (obj == previous)
            return h;
    return HandleForObject(previous);
}

// Removes the handle from the table. It searches the table directly, so a system colour value
// given as a brush is not found and gives FALSE, while a stock object reports success and stays.
BOOL DeleteObject(HGDIOBJ handle) {
    GdiState& s = State();
    auto it = s.objects.find(handle);
    if (it == s.objects.end())
        return FALSE;
    if (it->second->stock)
        return TRUE;
    s.objects.erase(it);  // contexts that still hold it keep their reference
    return TRUE;
}

// With no buffer it returns the size needed; with one that is too small it returns 0 and writes
// nothing. Pens and brushes give 0.
int GetObjectA(HGDIOBJ handle, int size, LPVOID out) {
    auto o = ObjectFromHandle(handle);
    if (!o)
        return 0;
    if (o->kind == GdiObject::Kind::Bitmap && o->bitmap) {
        if (!out)
            return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP)))
            return 0;
        // Rows are reported as width * 3 bytes, so 10 pixels take 30. The bits pointer leads to
        // the bitmap's own pixels, not to a copy, and must not outlive them.
        BITMAP bm{0,  o->bitmap->width,        o->bitmap->height, o->bitmap->width * 3, 1,
                  24, o->bitmap->pixels.data()};
        std::memcpy(out, &bm, sizeof bm);
        return sizeof(BITMAP);
    }
    if (o->kind == GdiObject::Kind::Font) {
        if (!out)
            return sizeof(LOGFONTA);
        if (size < static_cast<int>(sizeof(LOGFONTA)))
            return 0;
        std::memcpy(out, &o->logFont, sizeof(LOGFONTA));
        return sizeof(LOGFONTA);
    }
    return 0;
}

DWORD GetObjectType(HGDIOBJ handle) {
    auto o = ObjectFromHandle(handle);
    if (!o)
        return 0;
    switch (o->kind) {
        case GdiObject::Kind::Pen:
            return OBJ_PEN;
        case GdiObject::Kind::Brush:
            return OBJ_BRUSH;
        case GdiObject::Kind::Font:
            return OBJ_FONT;
        case GdiObject::Kind::Bitmap:
            return OBJ_BITMAP;
    }
    return 0;
}

HDC GetDC(HWND hwnd) {
    return CreateWindowDc(hwnd, true, nullptr);
}

// Unlike GetDC, this one covers the frame too, and its origin is the window's outer corner.
HDC GetWindowDC(HWND hwnd) {
    return CreateWindowDc(hwnd, false, nullptr);
}

int ReleaseDC(HWND, HDC hdc) {
    auto& dcs = State().dcs;
    auto it = dcs.find(hdc);
    // Memory contexts are refused here and must go through DeleteDC.
    if (it == dcs.end() || it->second->memory)
        return 0;
    dcs.erase(it);
    return 1;
}

HDC CreateCompatibleDC(HDC) {
    auto dc = std::make_unique<DeviceContext>();
    dc->memory = true;
    // The clip covers the largest bitmap allowed, and ClipOf cuts it down to the one selected.
    dc->clip = Region{RECT{0, 0, 32768, 32768}};
    return AddDc(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
    auto& dcs = State().dcs;
    return dcs.erase(hdc) ? TRUE : FALSE;
}

HWND WindowFromDC(HDC hdc) {
    DeviceContext* dc = DcFromHandle(hdc);
    return dc ? dc->hwnd : nullptr;
}

BOOL GetDCOrgEx(HDC hdc, LPPOINT origin) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc || !origin)
        return FALSE;
    *origin = dc->origin;
    return TRUE;
}

// Returns the previous colour for restoring. The error value cannot be mistaken for a colour set
// here, because those have a zero top byte.
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return 0xFFFFFFFF;
    COLORREF old = dc->bkColor;
    dc->bkColor = color & 0xFFFFFF;
    return old;
}
COLORREF GetBkColor(HDC hdc) {
    DeviceContext* dc = DcFromHandle(hdc);
    return dc ? dc->bkColor : 0xFFFFFFFF;
}
int SetBkMode(HDC hdc, int mode) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return 0;
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}
COLORREF SetTextColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return 0xFFFFFFFF;
    COLORREF old = dc->textColor;
    dc->textColor = color & 0xFFFFFF;
    return old;
}
COLORREF GetTextColor(HDC hdc) {
    DeviceContext* dc = DcFromHandle(hdc);
    return dc ? dc->textColor : 0xFFFFFFFF;
}
int SetROP2(HDC hdc, int mode) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return 0;
    int old = dc->rop2;
    dc->rop2 = mode;
    return old;
}
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->brushOrigin;
    // The brush origin counts from the context's origin, as BrushColorAt subtracts both; changing
    // it shifts where patterns start.
    dc->brushOrigin = POINT{x, y};
    return TRUE;
}
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return 0;
    // The rectangle is moved to screen coordinates before it meets the clip. Repeated calls can
    // only shrink the area; the result is 1 when nothing is left and 2 otherwise.
    dc->clip = IntersectRegion(dc->clip,
                               Offset(RECT{left, top, right, bottom}, dc->origin.x, dc->origin.y));
    return dc->clip.empty() ? 1 : 2;
}

// The paint cycle.

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = FromHandle(hwnd);
    if (!w || !ps)
        return nullptr;
    // Working out a pending size can trim the update area or clear it, so this must come before
    // the update is read.
    SettleSize(w);
    RECT update = w->hasUpdate ? w->update : RECT{};
    const bool erase = w->eraseNeeded;
    // Taking the update and clearing the flags is what validates the window; EndPaint only
    // releases the context.
    w->hasUpdate = false;
    w->eraseNeeded = false;
    w->paintedTexts.clear();
    POINT o = ClientOrigin(w);
    // The update is kept in client coordinates, but the clip needs screen ones.
    RECT screen = Offset(update, o.x, o.y);
    HDC hdc = CreateWindowDc(hwnd, true, &screen);
    if (w == Root()) {
        DeviceContext* dc = DcFromHandle(hdc);
        // CreateWindowDc lets the screen context draw over every window. While the desktop itself
        // is painted, the windows must be left out, so the clip is built again.
        dc->clip = IntersectRegion(VisibleRegion(w, true), screen);
    }
    ps->hdc = hdc;
    ps->rcPaint = update;
    ps->fErase = FALSE;
    // The flag tells the caller that the background still needs erasing: it is TRUE only if an
    // erase was due and WM_ERASEBKGND returned 0.
    if (erase)
        ps->fErase = CallProc(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps)
        return FALSE;
    ReleaseDC(hwnd, ps->hdc);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
    EnsureDesktop();
    Window* w = hwnd ? FromHandle(hwnd) : Root();
    if (!w)
        return FALSE;
    if (!hwnd) {
        // With a null window the rectangle is in screen coordinates and reaches every visible
        // window it touches, not just the desktop.
        ExposeScreenRect(rect ? *rect : Root()->rect);
        return TRUE;
    }
    InvalidateWindow(w, rect, erase != 0, false, false);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, LPCRECT) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    w->hasUpdate = false;
    w->eraseNeeded = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    // The answer depends on the final size, which can shrink the waiting area or leave none.
    SettleSize(w);
    if (rect)
        *rect = w->hasUpdate ? w->update : RECT{};
    return w->hasUpdate ? TRUE : FALSE;
}

// Headless, nobody sees the canvas until a snapshot or a read of it, and those paint what is
// pending first: an update asked for now waits until then.
static void UpdateTree(Window* w, bool children) {
    if (!desktop::CurrentDisplay())
        return;
    // Painting runs window procedures, which may destroy this window, so the handle is kept and
    // looked up again afterwards.
    HWND h = w->handle;
    if (w->frameDirty || w->hasUpdate)
        PaintWindowNow(w);
    if (!children || !(w = FromHandle(h)))
        return;
    // Handles are gathered first because painting a child may change the list. Going backwards
    // paints the lowest child first and the topmost last.
    std::vector<HWND> kids;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if ((*it)->style & WS_VISIBLE)
            kids.push_back((*it)->handle);
    for (HWND k : kids)
        if (Window* c = FromHandle(k))
            UpdateTree(c, true);
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    // A window with a hidden ancestor is not painted, and its pending update is left as it is.
    if (IsVisibleChain(w))
        UpdateTree(w, true);
    FreeGraveyard();
    return TRUE;
}

// Works through the flags in a fixed order: invalidate, validate, then paint at once. With both of
// the first two set, the window itself ends up with no update waiting.
BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN, UINT flags) {
    EnsureDesktop();
    Window* w = hwnd ? FromHandle(hwnd) : Root();
    if (!w)
        return FALSE;
    const bool children = (flags & RDW_ALLCHILDREN) != 0;
    if (flags & RDW_INVALIDATE)
        InvalidateWindow(w, rect, (flags & RDW_ERASE) != 0, children, (flags & RDW_FRAME) != 0);
    if (flags & RDW_VALIDATE) {
        w->hasUpdate = false;
        w->eraseNeeded = false;
    }
    if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) && IsVisibleChain(w))
        UpdateTree(w, children);
    FreeGraveyard();
    return TRUE;
}

// Moves no pixels: it shifts the children when asked, marks the affected area for repainting and
// lets the normal paint draw the new position.
int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect, HRGN,
                   LPRECT updateRect, UINT flags) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    // Children move with the contents when the whole client area scrolls; then everything
    // is repainted, which is what a person sees after the scroll.
    if (!scrollRect || (flags & SW_SCROLLCHILDREN)) {
        for (Window* c : w->children)
            c->rect = Offset(c->rect, dx, dy);
    }
    // The repainted area is the overlap of the client area and both rectangles: for a client of
    // 200 by 100, rows 0 to 50 scrolled and rows 20 to 100 as clip leave rows 20 to 50.
    RECT area = ClientRectOf(w);
    if (scrollRect)
        area = Intersect(area, *scrollRect);
    if (clipRect)
        area = Intersect(area, *clipRect);
    InvalidateWindow(w, &area, true, true, false);
    if (updateRect)
        *updateRect = area;
    (void)flags;
    // The result is not zero for any window found, which ScrollWindow reads as success.
    return 2;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect) {
    return ScrollWindowEx(hwnd, dx, dy, scrollRect, clipRect, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE) != 0;
}
