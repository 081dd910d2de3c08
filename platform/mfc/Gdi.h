// Device contexts and graphics objects of the class library. Objects made by Create... or
// Load... are deleted with their wrapper; FromHandle wrappers belong to the library.
#pragma once

#include <string>

#include "platform/mfc/AfxTypes.h"
#include "platform/mfc/MfcExport.h"
#include "platform/mfc/Object.h"
#include "platform/win/WinGdi.h"

class CWnd;

class MFC_API CGdiObject : public CObject {
  public:
    HGDIOBJ m_hObject = nullptr;
    CGdiObject() = default;
    ~CGdiObject() override;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    static CGdiObject* FromHandle(HGDIOBJ handle);
    BOOL Attach(HGDIOBJ handle);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
};

class MFC_API CPen : public CGdiObject {
  public:
    CPen() = default;
    CPen(int style, int width, COLORREF color);
    ~CPen() override;
    BOOL CreatePen(int style, int width, COLORREF color);
    static CPen* FromHandle(HPEN pen);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CBitmap;

class MFC_API CBrush : public CGdiObject {
  public:
    CBrush() = default;
    explicit CBrush(COLORREF color);
    explicit CBrush(CBitmap* pattern);
    ~CBrush() override;
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreatePatternBrush(CBitmap* pattern);
    BOOL CreateSysColorBrush(int index);
    static CBrush* FromHandle(HBRUSH brush);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

class MFC_API CFont : public CGdiObject {
  public:
    CFont() = default;
    ~CFont() override;
    BOOL CreateFontIndirect(const LOGFONTA* font);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face);
    static CFont* FromHandle(HFONT font);
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class MFC_API CBitmap : public CGdiObject {
  public:
    CBitmap() = default;
    ~CBitmap() override;
    // From the resources of the library's resource handle (AfxGetResourceHandle).
    BOOL LoadBitmap(UINT id);
    // The same with the button-bitmap system-colour mapping.
    BOOL LoadMappedBitmap(UINT id, UINT flags = 0, LPVOID colorMap = nullptr, int mapSize = 0);
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    int GetBitmap(BITMAP* out) const;
    static CBitmap* FromHandle(HBITMAP bitmap);
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

class MFC_API CDC : public CObject {
  public:
    HDC m_hDC = nullptr;
    CDC() = default;
    ~CDC() override;  // deletes a memory context it made
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    static CDC* FromHandle(HDC hdc);
    static void DeleteTempHandle(HDC hdc);
    BOOL Attach(HDC hdc);
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectStockObject(int index);
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int mode);
    COLORREF SetTextColor(COLORREF color);
    int SetROP2(int mode);

    BOOL TextOut(int x, int y, const std::string& text);
    int DrawText(const std::string& text, LPRECT rect, UINT format);
    CSize GetTextExtent(const std::string& text) const;
    BOOL GetTextMetrics(TEXTMETRICA* metrics) const;

    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect);
    BOOL Ellipse(int left, int top, int right, int bottom);
    void FillRect(LPCRECT rect, CBrush* brush);
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(LPCRECT rect, CBrush* brush);
    // A 1-pixel 3-D frame: topLeft colours the top and left sides, bottomRight the others.
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    void InvertRect(LPCRECT rect);
    void DrawFocusRect(LPCRECT rect);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    BOOL DrawState(CPoint point, CSize size, CBitmap* bitmap, UINT flags, HBRUSH brush = nullptr);
    BOOL DrawState(CPoint point, CSize size, HBITMAP bitmap, UINT flags, HBRUSH brush = nullptr);
    BOOL DrawFrameControl(LPRECT rect, UINT type, UINT state);
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags);
    // The drag frame: draws a frame of the given thickness at rect in XOR fashion, first
    // erasing the one at lastRect (when given), so that drawing the same frame twice removes it.
    void DrawDragRect(LPCRECT rect, SIZE size, LPCRECT lastRect, SIZE lastSize,
                      CBrush* brush = nullptr, CBrush* lastBrush = nullptr);

  private:
    bool ownsMemoryDc_ = false;
};

class MFC_API CPaintDC : public CDC {
  public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

  private:
    HWND hwnd_;
};

class MFC_API CClientDC : public CDC {
  public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

  private:
    HWND hwnd_;
};

// A context on a whole window; with no window, on the whole screen.
class MFC_API CWindowDC : public CDC {
  public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

  private:
    HWND hwnd_;
};
