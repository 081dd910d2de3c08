// The window manager: classes, windows, messages, timers, focus and capture, scroll bars,
// system metrics and colours, cursors and icons.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "platform/win/WinTypes.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// Input to RegisterClassA, which copies what it keeps, the name text included, so the structure
// can be a local. The procedure and the name must be set, and the name must be a real string, not
// a MAKEINTRESOURCE number; otherwise registration returns 0.
struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // The + 1 keeps colour index 0 (COLOR_SCROLLBAR) apart from a null brush: COLOR_BTNFACE, 15,
    // is passed as 16.
    HBRUSH hbrBackground;  // a brush, or a system colour index + 1
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// CreateWindowExA builds this on its own stack and passes its address as the lParam of WM_NCCREATE
// and WM_CREATE, so a procedure must not keep the pointer after those messages. It is filled by
// position: reordering the fields means reordering that initialiser too.
struct CREATESTRUCTA {
    // The last argument of CreateWindowExA, passed through untouched. It lets a procedure reach
    // the creator's data before the creator has the handle.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;  // for child windows: the control identifier
    // The handle exactly as the caller gave it. For a window without WS_CHILD it names the wanted
    // owner, before that is replaced by its top-level window.
    HWND hwndParent;
    // Height comes before width and y before x. The numbers are those after CW_USEDEFAULT was
    // replaced, but before negative sizes are raised to 0.
    int cy;
    int cx;
    int y;
    int x;
    // The style as requested, so WS_VISIBLE may be set here although the window is still hidden.
    // The type is signed: WS_POPUP makes the value negative, so test bits rather than compare.
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCTA*;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Belongs to one paint cycle: BeginPaint fills it and EndPaint takes the same structure back, so
// keep it alive and unchanged between the two.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

// By the Win32 convention fMask says which of the other fields take part in a call; the caller
// sets cbSize and fMask for reading as well as for writing.
struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    // By the Win32 convention a page shortens the reachable range: with nMin 0, nMax 99 and nPage
    // 10 the last position is 99 - 10 + 1 = 90.
    UINT nPage;
    int nPos;
    int nTrackPos;
};
inline constexpr UINT SIF_RANGE = 0x01;
inline constexpr UINT SIF_PAGE = 0x02;
inline constexpr UINT SIF_POS = 0x04;
inline constexpr UINT SIF_TRACKPOS = 0x10;
// The bits do not overlap and add up to 0x17.
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
inline constexpr UINT ESB_ENABLE_BOTH = 0;
inline constexpr UINT ESB_DISABLE_UP = 1;
inline constexpr UINT ESB_DISABLE_DOWN = 2;
// Both direction bits together: 1 | 2 = 3.
inline constexpr UINT ESB_DISABLE_BOTH = 3;

// The most negative int, so it does not clash with a sensible coordinate. CreateWindowExA looks
// for it in x and in width only: in x it sets both x and y to 40, in width it sets the size to 400
// by 300, whatever y and height hold.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
// ShowWindow takes every command except SW_HIDE as a request to show. Only this one and SW_SHOW
// also activate a top-level window.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_SHOWNA = 8;

// SetWindowPos.
inline HWND const HWND_TOP = nullptr;
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
// HWND_TOP is null, so passing null as the window to follow raises the window unless this bit is
// set.
inline constexpr UINT SWP_NOZORDER = 0x0004;
// Suppresses the repainting of the old and new areas only; WM_SIZE and WM_MOVE are still sent.
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
// Applied after the move and resize, through SW_SHOWNA, so the window appears at its new place
// without being activated.
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

// RedrawWindow.
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;

// ScrollWindowEx.
inline constexpr UINT SW_SCROLLCHILDREN = 0x0001;
// These flags share a prefix and values with the ShowWindow commands: SW_ERASE and
// SW_SHOWNOACTIVATE are both 4. The compiler will not catch one used for the other.
inline constexpr UINT SW_INVALIDATE = 0x0002;
inline constexpr UINT SW_ERASE = 0x0004;

// GetWindow relations.
inline constexpr UINT GW_HWNDNEXT = 2;
// Siblings are kept from top to bottom, so "previous" is the window just above and "next" the one
// just below.
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

// Window data slots.
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_ID = -12;
// Writing this slot leaves WS_VISIBLE as it was; visibility changes go through ShowWindow.
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
// Kept in a per-window table keyed by the index, as is every index other than the procedure,
// identifier and two style slots. Such a slot reads 0 until it is set.
inline constexpr int GWLP_USERDATA = -21;
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_USER = 16;

// PeekMessage.
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

// System metrics.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CYSMCAPTION = 51;

// System colours.
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_3DFACE = COLOR_BTNFACE;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
// One more than the highest index, 24. A new colour must raise it.
inline constexpr int COLOR_COUNT = 25;

// Standard cursors and icons.
#define IDC_ARROW MAKEINTRESOURCE(32512)
// A number carried in a pointer, not a string: 32513 >> 16 is 0, which is how IS_INTRESOURCE
// recognises it. Never dereference it.
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_HAND MAKEINTRESOURCE(32649)
// The same number as IDC_ARROW; only the choice of LoadIcon or LoadCursor tells them apart.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

// Classes.
WIN_API WORD RegisterClassA(const WNDCLASSA* wc);
WIN_API BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
WIN_API BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* out);
WIN_API int GetClassNameA(HWND hwnd, LPSTR buffer, int size);

// Windows.
WIN_API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                             int y, int width, int height, HWND parent, HMENU menuOrId,
                             HINSTANCE instance, LPVOID param);
WIN_API BOOL DestroyWindow(HWND hwnd);
WIN_API BOOL IsWindow(HWND hwnd);
// The result is whether the window was visible before, not whether the call succeeded.
WIN_API BOOL ShowWindow(HWND hwnd, int command);
WIN_API BOOL IsWindowVisible(HWND hwnd);
WIN_API BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
WIN_API BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
WIN_API BOOL GetWindowRect(HWND hwnd, LPRECT rect);
WIN_API BOOL GetClientRect(HWND hwnd, LPRECT rect);
WIN_API BOOL ClientToScreen(HWND hwnd, LPPOINT point);
WIN_API BOOL ScreenToClient(HWND hwnd, LPPOINT point);
WIN_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
WIN_API BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
// The result is whether the window was disabled before the call.
WIN_API BOOL EnableWindow(HWND hwnd, BOOL enable);
WIN_API BOOL IsWindowEnabled(HWND hwnd);
WIN_API HWND GetParent(HWND hwnd);  // the parent of a child, else the owner
WIN_API HWND GetWindow(HWND hwnd, UINT relation);
WIN_API HWND GetAncestorTopLevel(HWND hwnd);
WIN_API BOOL IsChild(HWND parent, HWND hwnd);
WIN_API HWND GetDesktopWindow();
WIN_API BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
WIN_API int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
WIN_API int GetWindowTextLengthA(HWND hwnd);
// 0 can mean an unknown window, an unset slot or a stored 0.
WIN_API LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
WIN_API LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
WIN_API int GetDlgCtrlID(HWND hwnd);
WIN_API HWND GetDlgItem(HWND dialog, int id);
WIN_API HWND SetActiveWindow(HWND hwnd);
WIN_API HWND GetActiveWindow();
WIN_API BOOL BringWindowToTop(HWND hwnd);
WIN_API HWND WindowFromPoint(POINT screenPoint);
WIN_API HWND FindWindowA(LPCSTR className, LPCSTR windowName);
WIN_API LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WIN_API LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam,
                                LPARAM lParam);

// Painting.
WIN_API HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
WIN_API BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
WIN_API BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
WIN_API BOOL ValidateRect(HWND hwnd, LPCRECT rect);
WIN_API BOOL UpdateWindow(HWND hwnd);
WIN_API BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN region, UINT flags);
WIN_API BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
WIN_API BOOL ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect);
WIN_API int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect,
                           HRGN updateRegion, LPRECT updateRect, UINT flags);

// Messages.
WIN_API LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WIN_API BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WIN_API void PostQuitMessage(int exitCode);
WIN_API BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT removeFlag);
// By the Win32 convention this comes before DispatchMessage in the loop, since it turns key
// messages into character messages.
WIN_API BOOL TranslateMessage(const MSG* msg);
WIN_API LRESULT DispatchMessageA(const MSG* msg);

// Timers; the clock runs in milliseconds.
WIN_API UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
WIN_API BOOL KillTimer(HWND hwnd, UINT_PTR id);
// 32 bits of milliseconds wrap after about 49.7 days. Compare times by unsigned subtraction, which
// survives the wrap: 5 - 0xFFFFFFFB gives 10.
WIN_API DWORD GetTickCount();

// Focus, capture, cursor.
WIN_API HWND SetFocus(HWND hwnd);
WIN_API HWND GetFocus();
WIN_API HWND SetCapture(HWND hwnd);
WIN_API BOOL ReleaseCapture();
WIN_API HWND GetCapture();
WIN_API HCURSOR SetCursor(HCURSOR cursor);
WIN_API HCURSOR GetCursor();
WIN_API BOOL GetCursorPos(LPPOINT point);
WIN_API HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
WIN_API HICON LoadIconA(HINSTANCE instance, LPCSTR name);

// Scroll bars of a window (SB_VERT).
WIN_API int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
WIN_API BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
WIN_API int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
WIN_API int GetScrollPos(HWND hwnd, int bar);
WIN_API BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
WIN_API BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
WIN_API BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// System values.
WIN_API int GetSystemMetrics(int index);
WIN_API DWORD GetSysColor(int index);
WIN_API HBRUSH GetSysColorBrush(int index);
WIN_API BOOL MessageBeep(UINT type);

// Rectangles.
WIN_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
WIN_API BOOL SetRectEmpty(LPRECT rect);
WIN_API BOOL IsRectEmpty(LPCRECT rect);
// By the Win32 convention the right and bottom edges lie outside: a rectangle 0,0,10,10 holds 9,9
// but not 10,10.
WIN_API BOOL PtInRect(LPCRECT rect, POINT point);
WIN_API BOOL OffsetRect(LPRECT rect, int dx, int dy);
WIN_API BOOL InflateRect(LPRECT rect, int dx, int dy);
WIN_API BOOL IntersectRect(LPRECT out, LPCRECT a, LPCRECT b);
WIN_API BOOL UnionRect(LPRECT out, LPCRECT a, LPCRECT b);
WIN_API BOOL EqualRect(LPCRECT a, LPCRECT b);
WIN_API int MulDiv(int number, int numerator, int denominator);

// The names programs write without the A suffix.
#define RegisterClass RegisterClassA
// Macros replace the word wherever it appears after this header, so a class's own method called
// GetClassName is renamed too. Code that declares and code that calls such a method must both see
// the header, or neither.
#define UnregisterClass UnregisterClassA
#define GetClassInfo GetClassInfoA
#define GetClassName GetClassNameA
#define CreateWindowEx CreateWindowExA
#define SetWindowText SetWindowTextA
#define GetWindowText GetWindowTextA
#define GetWindowTextLength GetWindowTextLengthA
#define GetWindowLongPtr GetWindowLongPtrA
#define SetWindowLongPtr SetWindowLongPtrA
#define FindWindow FindWindowA
#define DefWindowProc DefWindowProcA
#define CallWindowProc CallWindowProcA
#define SendMessage SendMessageA
#define PostMessage PostMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define LoadCursor LoadCursorA
#define LoadIcon LoadIconA
#define WNDCLASS WNDCLASSA
#define CREATESTRUCT CREATESTRUCTA
