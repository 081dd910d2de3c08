// The class library's window: a C++ object attached to a window handle, receiving the
// window's messages through its message map. Calls on an object without a window do nothing
// and return 0.
#pragma once

#include <string>

#include "platform/mfc/AfxTypes.h"
#include "platform/mfc/MessageMap.h"
#include "platform/mfc/MfcExport.h"
#include "platform/mfc/Object.h"
#include "platform/win/WinDialog.h"
#include "platform/win/WinGdi.h"
#include "platform/win/WinUser.h"

class CDC;
class CFont;
class CScrollBar;
class CDataExchange;

class MFC_API CWnd : public CObject {
    DECLARE_DYNAMIC(CWnd)
  public:
    HWND m_hWnd = nullptr;

    CWnd();
    ~CWnd() override;  // destroys a window the object still owns
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object attached to hwnd, or a temporary one the library keeps for it.
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    static CWnd* GetDesktopWindow();
    // Attaches without taking the messages; SubclassWindow also routes them through the map.
    BOOL Attach(HWND hwnd);
    HWND Detach();
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menuOrId, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();

    // Messages.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void PostNcDestroy();
    virtual void DoDataExchange(CDataExchange* dx);
    // The default processing of the message being handled.
    LRESULT Default();
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Window state and geometry.
    BOOL ShowWindow(int command) const;
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE) const;
    BOOL IsWindowEnabled() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) const;
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE) const;
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) const;
    void GetWindowRect(LPRECT rect) const;
    void GetClientRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr) const;
    BOOL BringWindowToTop() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add) const;
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    int GetDlgCtrlID() const;
    CWnd* GetDlgItem(int id) const;
    CWnd* SetFocus() const;
    static CWnd* GetFocus();
    CWnd* SetCapture() const;
    static CWnd* GetCapture();
    BOOL SetForegroundWindow() const;

    // Text.
    void SetWindowText(const std::string& text) const;
    void GetWindowText(std::string& text) const;
    int GetWindowText(LPSTR buffer, int size) const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE) const;
    CFont* GetFont() const;

    // Painting.
    void Invalidate(BOOL erase = TRUE) const;
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) const;
    void ValidateRect(LPCRECT rect) const;
    void UpdateWindow() const;
    BOOL RedrawWindow(LPCRECT rect = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) const;
    CDC* GetDC() const;
    CDC* GetWindowDC() const;
    int ReleaseDC(CDC* dc) const;
    void ScrollWindow(int dx, int dy, LPCRECT scrollRect = nullptr,
                      LPCRECT clipRect = nullptr) const;

    // Timers.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr) const;
    BOOL KillTimer(UINT_PTR id) const;

    // Scroll bars.
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE) const;
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE) const;
    void GetScrollRange(int bar, int* minPos, int* maxPos) const;
    BOOL SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw = TRUE) const;
    BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL) const;
    BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH) const;

    // Dialog items.
    void SetDlgItemText(int id, const std::string& text) const;
    int GetDlgItemText(int id, std::string& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) const;
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check) const;
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // The wait cursor.
    void BeginWaitCursor() const;
    void EndWaitCursor() const;
    void RestoreWaitCursor() const;

    // Base handlers: each does the default processing of its message.
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnClose();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnTimer(UINT_PTR id);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnShowWindow(BOOL show, UINT status);
    void OnEnable(BOOL enable);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);

  protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    WNDPROC m_pfnSuper = nullptr;  // the window's own procedure before the library took it

    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend void AfxHookWindowCreate(CWnd*);
};

// The one window procedure of the class library.
MFC_API LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The next window created is attached to wnd before its first message.
MFC_API void AfxHookWindowCreate(CWnd* wnd);
// Registers (once) a window class with the library's window procedure; returns its name.
MFC_API LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr,
                                   HBRUSH background = nullptr, HICON icon = nullptr);
