// The graphics layer: device contexts on the software canvas, pens, brushes, fonts, bitmaps,
// text, and the system's drawing of 3-D edges, frame controls and state images.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

// Declares a handle-based drawing interface: pens, brushes, fonts and bitmaps are created apart
// from any surface, then selected into a device context, whose current objects and attributes the
// drawing calls use. Contexts from GetDC and GetWindowDC go back through ReleaseDC, while one from
// CreateCompatibleDC ends with DeleteDC. SelectObject hands back the object it displaced, so a
// caller can restore it before deleting its own with DeleteObject. The macros at the end map the
// plain names to the functions with the A suffix.
constexpr int LF_FACESIZE = 32;

// No member has an initialiser, so a local LOGFONTA is indeterminate until zeroed or filled. All
// zeros is a usable start: default height, the face's own width, normal weight, and ANSI_CHARSET
// rather than DEFAULT_CHARSET, which is 1.
struct LOGFONTA {
    // A point size becomes a negative height: 8 points at 96 dots per inch is 8 * 96 / 72 = 10.67,
    // rounded to -11.
    LONG lfHeight;  // > 0 cell height, < 0 character (em) height, 0 the default
    LONG lfWidth;   // average character width, 0 for the face's own
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;  // 0 or 400 normal, 700 bold
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The array includes the terminating null, so a face name has at most 31 characters.
    char lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTA;

struct TEXTMETRICA {
    // Ascent plus descent. Internal leading lies inside this height and external leading outside
    // it, so a 13-pixel cell with 2 of internal leading has an 11-pixel em, which is what an
    // lfHeight of -11 asks for.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
};
using TEXTMETRIC = TEXTMETRICA;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // The distance in bytes from one row to the next. Step by this rather than by pixel size times
    // width, since rows may be padded: 5 pixels of 24 bits fill 15 bytes, which 2-byte alignment
    // raises to 16.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE PROOF_QUALITY = 2;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FF_DONTCARE = 0x00;
// The family sits in the high four bits of lfPitchAndFamily and the pitch in the low ones, so the
// two are combined with OR.
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;

// Pens and brushes.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;
// Stock indexes share one number space across brushes, pens and fonts. They are arguments for
// GetStockObject, not handles: WHITE_BRUSH passed as a handle would be null.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int BLACK_BRUSH = 4;
// Selected into a context, this leaves the inside of Rectangle and Ellipse unpainted, so only the
// outline is drawn.
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Raster operations of BitBlt and PatBlt.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
// Bits 16 to 23 are the truth table of the operation, with pattern as 0xF0, source as 0xCC and
// destination as 0xAA. Here 0xCC ^ 0xAA = 0x66; being an exclusive or, a second identical blit
// restores the destination.
inline constexpr DWORD SRCINVERT = 0x00660046;
// This and the codes below read no source, which is what makes them fit for PatBlt.
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Line drawing modes.
inline constexpr int R2_BLACK = 1;
// Each mode is one more than a four-bit truth table with pen as 0xC and destination as 0xA:
// R2_XORPEN is (0xC ^ 0xA) + 1 = 7, R2_COPYPEN 0xC + 1 = 13.
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_WHITE = 16;

// DrawText formats.
inline constexpr UINT DT_TOP = 0x0000;
// Zero, like DT_TOP, so it cannot be tested with &; left alignment means that neither DT_CENTER
// nor DT_RIGHT is set.
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
// By the Win32 convention this and DT_BOTTOM count only together with DT_SINGLELINE; a label
// centred both ways uses 0x0001 | 0x0004 | 0x0020 = 0x0025.
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;
// Measures instead of drawing and writes the size into the rectangle, one reason DrawTextA takes
// it as non-const.
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;

// DrawEdge.
inline constexpr UINT BDR_RAISEDOUTER = 0x0001;
inline constexpr UINT BDR_SUNKENOUTER = 0x0002;
inline constexpr UINT BDR_RAISEDINNER = 0x0004;
inline constexpr UINT BDR_SUNKENINNER = 0x0008;
// An edge is two nested lines, one outer bit and one inner bit: raised is 1 | 4 = 5, etched 2 | 4
// = 6.
inline constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
inline constexpr UINT BF_LEFT = 0x0001;
inline constexpr UINT BF_TOP = 0x0002;
inline constexpr UINT BF_RIGHT = 0x0004;
inline constexpr UINT BF_BOTTOM = 0x0008;
inline constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
inline constexpr UINT BF_MIDDLE = 0x0800;
// Shrinks the caller's rectangle to what is left inside the edge: EDGE_RAISED with BF_RECT turns
// (0, 0, 20, 10) into (2, 2, 18, 8).
inline constexpr UINT BF_ADJUST = 0x2000;

// DrawFrameControl.
inline constexpr UINT DFC_CAPTION = 1;
inline constexpr UINT DFC_SCROLL = 3;
inline constexpr UINT DFC_BUTTON = 4;
// The low byte names a shape only within its DFC_ type, as zero is a close box, an up arrow or a
// check box. Compare that byte whole: a pushed combo arrow is 0x0205, and testing it for
// DFCS_SCROLLDOWN would match too.
inline constexpr UINT DFCS_CAPTIONCLOSE = 0x0000;
inline constexpr UINT DFCS_SCROLLUP = 0x0000;
inline constexpr UINT DFCS_SCROLLDOWN = 0x0001;
inline constexpr UINT DFCS_SCROLLCOMBOBOX = 0x0005;
inline constexpr UINT DFCS_SCROLLSIZEGRIP = 0x0008;
inline constexpr UINT DFCS_BUTTONCHECK = 0x0000;
inline constexpr UINT DFCS_BUTTONRADIO = 0x0004;
inline constexpr UINT DFCS_BUTTONPUSH = 0x0010;
inline constexpr UINT DFCS_INACTIVE = 0x0100;
inline constexpr UINT DFCS_PUSHED = 0x0200;
inline constexpr UINT DFCS_CHECKED = 0x0400;

// DrawState.
using DRAWSTATEPROC = BOOL (*)(HDC, LPARAM, WPARAM, int, int);
inline constexpr UINT DST_TEXT = 0x0001;
inline constexpr UINT DST_BITMAP = 0x0004;
inline constexpr UINT DSS_NORMAL = 0x0000;
inline constexpr UINT DSS_DISABLED = 0x0020;
inline constexpr UINT DSS_MONO = 0x0080;

// Device contexts.
WIN_API HDC GetDC(HWND hwnd);  // client area; NULL or the desktop window: the whole screen
WIN_API HDC GetWindowDC(HWND hwnd);
WIN_API int ReleaseDC(HWND hwnd, HDC hdc);
WIN_API HDC CreateCompatibleDC(HDC hdc);
WIN_API BOOL DeleteDC(HDC hdc);
WIN_API HWND WindowFromDC(HDC hdc);
WIN_API BOOL GetDCOrgEx(HDC hdc, LPPOINT origin);

// Objects.
WIN_API HPEN CreatePen(int style, int width, COLORREF color);
WIN_API HBRUSH CreateSolidBrush(COLORREF color);
WIN_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
WIN_API HFONT CreateFontIndirectA(const LOGFONTA* font);
WIN_API HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                          DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                          DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                          DWORD pitchAndFamily, LPCSTR face);
WIN_API HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// A 24-bit bitmap from rows of red, green, blue bytes, top row first.
WIN_API HBITMAP CreateBitmapFromRgb(int width, int height, const BYTE* rgb);
WIN_API HGDIOBJ GetStockObject(int index);
WIN_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
WIN_API BOOL DeleteObject(HGDIOBJ object);
WIN_API int GetObjectA(HGDIOBJ object, int size, LPVOID out);
inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
// The kind of a live object, 0 for a handle that is not (or no longer) one.
WIN_API DWORD GetObjectType(HGDIOBJ object);

// Attributes.
WIN_API COLORREF SetBkColor(HDC hdc, COLORREF color);
WIN_API COLORREF GetBkColor(HDC hdc);
WIN_API int SetBkMode(HDC hdc, int mode);
WIN_API COLORREF SetTextColor(HDC hdc, COLORREF color);
WIN_API COLORREF GetTextColor(HDC hdc);
WIN_API int SetROP2(HDC hdc, int mode);
WIN_API BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT previous);
// Can only narrow the clip: (0, 0, 50, 50) met with (30, 10, 80, 40) leaves (30, 10, 50, 40).
WIN_API int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);

// Drawing.
WIN_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous);
// By the GDI convention the end point is not drawn but becomes the current position, so joined
// segments do not paint a shared pixel twice.
WIN_API BOOL LineTo(HDC hdc, int x, int y);
WIN_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
WIN_API BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
WIN_API int FillRect(HDC hdc, LPCRECT rect, HBRUSH brush);
WIN_API int FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush);
WIN_API BOOL InvertRect(HDC hdc, LPCRECT rect);
WIN_API BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
WIN_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
WIN_API BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
WIN_API COLORREF GetPixel(HDC hdc, int x, int y);
WIN_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                    DWORD rop);
// Drawn by exclusive or in GDI, so a second call with the same rectangle erases it; calls must
// stay paired.
WIN_API BOOL DrawFocusRect(HDC hdc, LPCRECT rect);
WIN_API BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags);
WIN_API BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state);
WIN_API BOOL DrawStateA(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM extra, int x,
                        int y, int cx, int cy, UINT flags);

// Text.
WIN_API BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length);
WIN_API int DrawTextA(HDC hdc, LPCSTR text, int length, LPRECT rect, UINT format);
WIN_API BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* size);
WIN_API BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics);

// Bitmaps from a module's resources. The mapped form replaces black, dark grey, light grey
// and white by the button text, shadow, face and highlight colours, as button pictures do.
WIN_API HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
WIN_API HBITMAP CreateMappedBitmap(HINSTANCE instance, INT_PTR bitmapId, UINT flags,
                                   LPVOID colorMap, int mapSize);

// These macros replace the bare word wherever it follows, class members named GetObject or
// DrawText included, so declarations and uses of such a member must both see this header or
// neither.
#define CreateFontIndirect CreateFontIndirectA
#define CreateFont CreateFontA
#define GetObject GetObjectA
#define TextOut TextOutA
#define DrawText DrawTextA
#define DrawState DrawStateA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextMetrics GetTextMetricsA
#define LoadBitmap LoadBitmapA
