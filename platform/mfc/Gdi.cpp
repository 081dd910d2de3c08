/*
 * Wraps GDI handles and device contexts in objects and passes drawing calls on to the system. A
 * graphics object owns the handle it made: creation goes through Attach, destruction through
 * DeleteObject. Handles from elsewhere, such as the object that SelectObject replaces, get
 * wrappers from maps, and these leave the handle alone when they go. CDC uses a flag for ownership
 * instead, set only for memory contexts; the paint, client and window contexts give their handles
 * back in their own destructors.
 */
#include "platform/mfc/Gdi.h"

#include <map>
#include <memory>

#include "platform/mfc/Afx.h"
#include "platform/mfc/Wnd.h"

namespace {

// Wrappers the library keeps for handles it did not make, one map per wrapper class. Entries
// whose handle died are dropped as the map grows.
template <typename T>
T* Temporary(HGDIOBJ handle) {
    // The map is never deleted, so it can still be used while static objects are destroyed at
    // exit.
    static auto* map = new std::map<HGDIOBJ, std::unique_ptr<T>>();
    if (!handle)
        return nullptr;
    // The sweep comes before the lookup, so it cannot remove the slot about to be returned.
    // GetObjectType gives 0 for a dead handle. A pointer kept to such a wrapper dangles
    // afterwards, so callers should not store the result.
    if (map->size() > 256)
        for (auto it = map->begin(); it != map->end();)
            it = ::GetObjectType(it->first) ? std::next(it) : map->erase(it);
    auto& slot = (*map)[handle];
    if (!slot) {
        slot = std::make_unique<T>();
        slot->m_hObject = handle;
    }
    return slot.get();
}

// Temporary wrappers must not delete what they wrap.
struct TempPen : CPen {
    // This runs before ~CGdiObject, which then finds no handle and deletes nothing. Without it,
    // dropping a map entry would delete a pen still used elsewhere. The structs below do the same
    // for their classes.
    ~TempPen() override { m_hObject = nullptr; }
};
struct TempBrush : CBrush {
    ~TempBrush() override { m_hObject = nullptr; }
};
struct TempFont : CFont {
    ~TempFont() override { m_hObject = nullptr; }
};
struct TempBitmap : CBitmap {
    ~TempBitmap() override { m_hObject = nullptr; }
};
struct TempObject : CGdiObject {
    ~TempObject() override { m_hObject = nullptr; }
};

// Plain CDC serves as the wrapper here, since its ownership flag starts false. These entries are
// not swept: one stays until DeleteTempHandle is called for its handle.
std::map<HDC, std::unique_ptr<CDC>>& TempDcs() {
    static auto* map = new std::map<HDC, std::unique_ptr<CDC>>();
    return *map;
}

}  // namespace

CGdiObject::~CGdiObject() {
    DeleteObject();
}
CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) {
    return Temporary<TempObject>(handle);
}
// Refuses when a handle is already held, so an object must be emptied with DeleteObject or Detach
// before it is given another. A null handle, the result of a failed system call, gives FALSE too,
// which is how the Create... and Load... methods report failure.
BOOL CGdiObject::Attach(HGDIOBJ handle) {
    if (m_hObject || !handle)
        return FALSE;
    m_hObject = handle;
    return TRUE;
}
// The caller takes over the handle and must see to its deletion.
HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}
BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // Detach empties the member first, so the destructor cannot delete the same handle again after
    // an explicit call.
    return ::DeleteObject(Detach());
}

CPen::CPen(int style, int width, COLORREF color) {
    CreatePen(style, width, color);
}
CPen::~CPen() = default;
BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    return Attach(::CreatePen(style, width, color));
}
CPen* CPen::FromHandle(HPEN pen) {
    return Temporary<TempPen>(pen);
}

CBrush::CBrush(COLORREF color) {
    CreateSolidBrush(color);
}
CBrush::CBrush(CBitmap* pattern) {
    CreatePatternBrush(pattern);
}
CBrush::~CBrush() = default;
BOOL CBrush::CreateSolidBrush(COLORREF color) {
    return Attach(::CreateSolidBrush(color));
}
BOOL CBrush::CreatePatternBrush(CBitmap* pattern) {
    return pattern ? Attach(::CreatePatternBrush(*pattern)) : FALSE;
}
BOOL CBrush::CreateSysColorBrush(int index) {
    // A brush of its own with the system colour, which the wrapper may delete.
    return Attach(::CreateSolidBrush(::GetSysColor(index)));
}
CBrush* CBrush::FromHandle(HBRUSH brush) {
    return Temporary<TempBrush>(brush);
}

CFont::~CFont() = default;
BOOL CFont::CreateFontIndirect(const LOGFONTA* font) {
    return Attach(::CreateFontIndirectA(font));
}
BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                       BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face) {
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline,
                                strikeOut, charSet, outPrecision, clipPrecision, quality,
                                pitchAndFamily, face));
}
CFont* CFont::FromHandle(HFONT font) {
    return Temporary<TempFont>(font);
}

CBitmap::~CBitmap() = default;
BOOL CBitmap::LoadBitmap(UINT id) {
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(id)));
}
BOOL CBitmap::LoadMappedBitmap(UINT id, UINT flags, LPVOID colorMap, int mapSize) {
    return Attach(::CreateMappedBitmap(AfxGetResourceHandle(), id, flags, colorMap, mapSize));
}
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}
int CBitmap::GetBitmap(BITMAP* out) const {
    return ::GetObjectA(m_hObject, sizeof(BITMAP), out);
}
CBitmap* CBitmap::FromHandle(HBITMAP bitmap) {
    return Temporary<TempBitmap>(bitmap);
}

CDC::~CDC() {
    if (ownsMemoryDc_ && m_hDC)
        ::DeleteDC(m_hDC);
}
CDC* CDC::FromHandle(HDC hdc) {
    if (!hdc)
        return nullptr;
    auto& slot = TempDcs()[hdc];
    if (!slot) {
        slot = std::make_unique<CDC>();
        slot->m_hDC = hdc;
    }
    return slot.get();
}
void CDC::DeleteTempHandle(HDC hdc) {
    TempDcs().erase(hdc);
}
BOOL CDC::Attach(HDC hdc) {
    if (m_hDC || !hdc)
        return FALSE;
    m_hDC = hdc;
    return TRUE;
}
// Ownership ends with the handle: a memory context detached here must be deleted by the caller.
HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = nullptr;
    ownsMemoryDc_ = false;
    return h;
}
// A null dc asks for a context that matches the screen.
BOOL CDC::CreateCompatibleDC(CDC* dc) {
    if (!Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)))
        return FALSE;
    ownsMemoryDc_ = true;
    return TRUE;
}
BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    // Read first, because Detach clears the flag. A context that is not owned is only let go, and
    // the result is TRUE.
    const bool owned = ownsMemoryDc_;
    HDC h = Detach();
    return owned ? ::DeleteDC(h) : TRUE;
}

// Returns the pen selected before, so the caller can select it back before deleting its own. The
// result is the library's wrapper for that handle, so it is not the same pointer as a CPen the
// caller selected earlier. A null pen changes nothing and gives null. The three overloads below
// work alike.
CPen* CDC::SelectObject(CPen* pen) {
    return pen ? CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject)))
               : nullptr;
}
CBrush* CDC::SelectObject(CBrush* brush) {
    return brush ? CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject)))
                 : nullptr;
}
CFont* CDC::SelectObject(CFont* font) {
    return font ? CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject)))
                : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    return bitmap
               ? CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject)))
               : nullptr;
}
// The previous object comes back in an untyped wrapper, since index may stand for a pen, a brush
// or a font.
CGdiObject* CDC::SelectStockObject(int index) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}
COLORREF CDC::SetBkColor(COLORREF color) {
    return ::SetBkColor(m_hDC, color);
}
int CDC::SetBkMode(int mode) {
    return ::SetBkMode(m_hDC, mode);
}
COLORREF CDC::SetTextColor(COLORREF color) {
    return ::SetTextColor(m_hDC, color);
}
int CDC::SetROP2(int mode) {
    return ::SetROP2(m_hDC, mode);
}

BOOL CDC::TextOut(int x, int y, const std::string& text) {
    return ::TextOutA(m_hDC, x, y, text.c_str(), static_cast<int>(text.size()));
}
int CDC::DrawText(const std::string& text, LPRECT rect, UINT format) {
    return ::DrawTextA(m_hDC, text.c_str(), static_cast<int>(text.size()), rect, format);
}
CSize CDC::GetTextExtent(const std::string& text) const {
    // The size stays 0 by 0 if the system call fails.
    SIZE s{0, 0};
    ::GetTextExtentPoint32A(m_hDC, text.c_str(), static_cast<int>(text.size()), &s);
    return CSize(s);
}
BOOL CDC::GetTextMetrics(TEXTMETRICA* metrics) const {
    return ::GetTextMetricsA(m_hDC, metrics);
}

CPoint CDC::MoveTo(int x, int y) {
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}
BOOL CDC::LineTo(int x, int y) {
    return ::LineTo(m_hDC, x, y);
}
BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    return ::Rectangle(m_hDC, left, top, right, bottom);
}
BOOL CDC::Rectangle(LPCRECT r) {
    return r ? Rectangle(r->left, r->top, r->right, r->bottom) : FALSE;
}
BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
    return ::Ellipse(m_hDC, left, top, right, bottom);
}
void CDC::FillRect(LPCRECT rect, CBrush* brush) {
    if (brush)
        ::FillRect(m_hDC, rect, *brush);
}
// The brush is passed directly and not selected, so the context's current brush stays as it was.
void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    HBRUSH b = ::CreateSolidBrush(color);
    ::FillRect(m_hDC, rect, b);
    ::DeleteObject(b);
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    // The right and bottom edges are left out when filling, so x = 5 and cx = 3 fill columns 5, 6
    // and 7.
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}
void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
    if (brush)
        ::FrameRect(m_hDC, rect, *brush);
}
void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight) {
    if (r)
        Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}
// The two corners where the colours meet go to bottomRight. At 0, 0 with cx = 10 and cy = 5, the
// top strip covers x 0 to 8 and the left strip y 0 to 3; the right strip then takes all of column
// 9 and the bottom strip all of row 4.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}
void CDC::InvertRect(LPCRECT rect) {
    ::InvertRect(m_hDC, rect);
}
void CDC::DrawFocusRect(LPCRECT rect) {
    ::DrawFocusRect(m_hDC, rect);
}
COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    return ::SetPixel(m_hDC, x, y, color);
}
COLORREF CDC::GetPixel(int x, int y) const {
    return ::GetPixel(m_hDC, x, y);
}
BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sx, sy, rop);
}
BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    return ::PatBlt(m_hDC, x, y, width, height, rop);
}
BOOL CDC::DrawState(CPoint point, CSize size, CBitmap* bitmap, UINT flags, HBRUSH brush) {
    return bitmap ? DrawState(point, size, static_cast<HBITMAP>(bitmap->m_hObject), flags, brush)
                  : FALSE;
}
// DST_BITMAP is added here, so the caller passes only the state bits, such as DSS_DISABLED.
BOOL CDC::DrawState(CPoint point, CSize size, HBITMAP bitmap, UINT flags, HBRUSH brush) {
    return ::DrawStateA(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, point.x,
                        point.y, size.cx, size.cy, flags | DST_BITMAP);
}
BOOL CDC::DrawFrameControl(LPRECT rect, UINT type, UINT state) {
    return ::DrawFrameControl(m_hDC, rect, type, state);
}
BOOL CDC::DrawEdge(LPRECT rect, UINT edge, UINT flags) {
    return ::DrawEdge(m_hDC, rect, edge, flags);
}

// Both brushes are ignored, as the frame is made by inverting the pixels. A null rect only erases
// the last frame, which is how a drag ends.
void CDC::DrawDragRect(LPCRECT rect, SIZE size, LPCRECT lastRect, SIZE lastSize, CBrush*, CBrush*) {
    auto frame = [&](LPCRECT r, SIZE s) {
        if (!r)
            return;
        const int w = r->right - r->left, h = r->bottom - r->top;
        // A thickness below 1 counts as 1. The side strips start below the top strip and end above
        // the bottom one, because a corner inverted twice would vanish. For a 10 by 8 rectangle
        // and thickness 2, the top and bottom are 10 by 2 and the sides 2 by 4.
        const int tx = std::max<int>(1, s.cx), ty = std::max<int>(1, s.cy);
        ::PatBlt(m_hDC, r->left, r->top, w, ty, DSTINVERT);
        ::PatBlt(m_hDC, r->left, r->bottom - ty, w, ty, DSTINVERT);
        ::PatBlt(m_hDC, r->left, r->top + ty, tx, h - 2 * ty, DSTINVERT);
        ::PatBlt(m_hDC, r->right - tx, r->top + ty, tx, h - 2 * ty, DSTINVERT);
    };
    frame(lastRect, lastSize);
    frame(rect, size);
}

// BeginPaint also marks the window's update region as painted. A WM_PAINT handler therefore needs
// this object even when it draws nothing, or the message keeps coming.
CPaintDC::CPaintDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : nullptr) {
    Attach(::BeginPaint(hwnd_, &m_ps));
}
CPaintDC::~CPaintDC() {
    // EndPaint takes the handle from m_ps, so the base class can be emptied first.
    Detach();
    ::EndPaint(hwnd_, &m_ps);
}

// The window is remembered because ReleaseDC must be given the one the context came from. A null
// wnd stands for the screen in both calls.
CClientDC::CClientDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : nullptr) {
    Attach(::GetDC(hwnd_));
}
CClientDC::~CClientDC() {
    ::ReleaseDC(hwnd_, Detach());
}

// Unlike the client context, this one also covers the title bar and borders.
CWindowDC::CWindowDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : nullptr) {
    Attach(::GetWindowDC(hwnd_));
}
// The base destructor would not return this context, as it deletes only memory contexts.
CWindowDC::~CWindowDC() {
    ::ReleaseDC(hwnd_, Detach());
}
