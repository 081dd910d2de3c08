// Message maps: each window class lists the messages it handles in a static table, and a
// message not in a class's table is looked up in its base class's table. Entries hold a small
// function that unpacks the message's parameters and calls the handler with its usual
// signature, so handlers are plain members and no casts of member pointers are needed.
//
//   class MyDialog : public CDialog {
//       ...
//       void OnAll();
//       DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(MyDialog, CDialog)
//       ON_BN_CLICKED(1052, OnAll)
//       ON_WM_PAINT()
//   END_MESSAGE_MAP()
#pragma once

#include "platform/win/WinUser.h"

// Builds static message tables in which each row pairs a message with a small function that
// unpacks its parameters and calls a handler. DECLARE_MESSAGE_MAP goes into the class, and
// BEGIN_MESSAGE_MAP, the ON_... rows and END_MESSAGE_MAP follow in that order in one source file,
// since together they form the body of a single function. The rows rely on the ThisClass alias
// that the opening macro sets up. Tables are chained by a pointer to the base class's table
// function.
class CWnd;
using AfxMessageThunk = LRESULT (*)(CWnd* self, WPARAM wParam, LPARAM lParam);

// Rows made by AFX_ENTRY leave code and both identifiers at 0. A row for a single control has the
// same number in firstId and lastId.
struct AFX_MSGMAP_ENTRY {
    UINT message;  // WM_COMMAND for command and notification entries
    UINT code;     // for WM_COMMAND: the notification code
    UINT firstId;  // for WM_COMMAND: the identifier range
    UINT lastId;
    AfxMessageThunk thunk;
};

// The link to the base is a function and not a table address, so it does not depend on the order
// in which source files initialise their static data.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*base)();
    const AFX_MSGMAP_ENTRY* entries;
};

// The access level is still protected after this macro, so put it last in the class or state the
// access again for what follows.
#define DECLARE_MESSAGE_MAP()                     \
  protected:                                      \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

// GetMessageMap is virtual and yields the table of the object's real class, while the static
// GetThisMessageMap names the table of one given class, as the chain needs. Because the rows sit
// inside a member function, their lambdas may call private and protected handlers.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)          \
    const AFX_MSGMAP* theClass::GetMessageMap() const { \
        return GetThisMessageMap();                     \
    }                                                   \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {   \
        using ThisClass [[maybe_unused]] = theClass;    \
        using TheBaseClass = baseClass;                 \
        static const AFX_MSGMAP_ENTRY entries[] = {
// The map stores no row count, so the row of zeros with a null thunk marks the end. It also keeps
// the array from being empty when a class lists no messages.
#define END_MESSAGE_MAP()                                                      \
    { 0, 0, 0, 0, nullptr }                                                    \
    }                                                                          \
    ;                                                                          \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
    return &map;                                                               \
    }

// The lambda captures nothing, which lets it convert to the plain function pointer in the row. The
// body must return a value on every path, and a comma in it must stand inside parentheses, or the
// preprocessor splits the argument. The cast is unchecked: the table may only be used with objects
// of ThisClass or classes derived from it.
#define AFX_ENTRY(msg, body)                                                 \
    {msg, 0, 0, 0, [](CWnd* w_, WPARAM wParam_, LPARAM lParam_) -> LRESULT { \
         [[maybe_unused]] auto* self_ = static_cast<ThisClass*>(w_);         \
         (void)wParam_;                                                      \
         (void)lParam_;                                                      \
         body                                                                \
     }},

// The handler's result goes back to the system, where -1 stops the creation of the window.
#define ON_WM_CREATE() \
    AFX_ENTRY(WM_CREATE, return self_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam_));)
#define ON_WM_DESTROY() AFX_ENTRY(WM_DESTROY, self_->OnDestroy(); return 0;)
#define ON_WM_PAINT() AFX_ENTRY(WM_PAINT, self_->OnPaint(); return 0;)
// CDC must be fully declared where this is used. The handler gets the library's temporary wrapper
// and must not delete it.
#define ON_WM_ERASEBKGND()   \
    AFX_ENTRY(WM_ERASEBKGND, \
              return self_->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam_)));)
#define ON_WM_CLOSE() AFX_ENTRY(WM_CLOSE, self_->OnClose(); return 0;)
#define ON_WM_LBUTTONDOWN()                                                                      \
    AFX_ENTRY(WM_LBUTTONDOWN, self_->OnLButtonDown(static_cast<UINT>(wParam_), CPoint(lParam_)); \
              return 0;)
#define ON_WM_LBUTTONUP()                                                                    \
    AFX_ENTRY(WM_LBUTTONUP, self_->OnLButtonUp(static_cast<UINT>(wParam_), CPoint(lParam_)); \
              return 0;)
#define ON_WM_LBUTTONDBLCLK()                                                      \
    AFX_ENTRY(WM_LBUTTONDBLCLK,                                                    \
              self_->OnLButtonDblClk(static_cast<UINT>(wParam_), CPoint(lParam_)); \
              return 0;)
#define ON_WM_MOUSEMOVE()                                                                    \
    AFX_ENTRY(WM_MOUSEMOVE, self_->OnMouseMove(static_cast<UINT>(wParam_), CPoint(lParam_)); \
              return 0;)
// The wheel delta is signed, 120 for one notch forward and -120 for one back. The point is in
// screen coordinates here, while the button and move messages give client coordinates.
#define ON_WM_MOUSEWHEEL()                                                   \
    AFX_ENTRY(WM_MOUSEWHEEL,                                                 \
              return self_->OnMouseWheel(static_cast<UINT>(LOWORD(wParam_)), \
                                         GET_WHEEL_DELTA_WPARAM(wParam_), CPoint(lParam_));)
// Width comes from the low word and height from the high word; both are unsigned.
#define ON_WM_SIZE()                                                                       \
    AFX_ENTRY(WM_SIZE,                                                                     \
              self_->OnSize(static_cast<UINT>(wParam_), LOWORD(lParam_), HIWORD(lParam_)); \
              return 0;)
// Positions are read as signed values, since a window can lie left of or above the origin. An x of
// -5 arrives as 0xFFFB, which LOWORD would turn into 65531.
#define ON_WM_MOVE() \
    AFX_ENTRY(WM_MOVE, self_->OnMove(GET_X_LPARAM(lParam_), GET_Y_LPARAM(lParam_)); return 0;)
#define ON_WM_TIMER() AFX_ENTRY(WM_TIMER, self_->OnTimer(static_cast<UINT_PTR>(wParam_)); return 0;)
// The scroll code is in the low word and the thumb position in the high word. The position has
// only 16 bits, so a handler with a range above 65535 has to query the scroll bar itself.
#define ON_WM_VSCROLL()                                                                    \
    AFX_ENTRY(WM_VSCROLL, self_->OnVScroll(LOWORD(wParam_), HIWORD(wParam_),               \
                                           reinterpret_cast<CScrollBar*>(CWnd::FromHandle( \
                                               reinterpret_cast<HWND>(lParam_))));         \
              return 0;)
#define ON_WM_SHOWWINDOW()                                                                 \
    AFX_ENTRY(WM_SHOWWINDOW,                                                               \
              self_->OnShowWindow(static_cast<BOOL>(wParam_), static_cast<UINT>(lParam_)); \
              return 0;)
#define ON_WM_ENABLE() AFX_ENTRY(WM_ENABLE, self_->OnEnable(static_cast<BOOL>(wParam_)); return 0;)
#define ON_WM_SETFOCUS()                                                                         \
    AFX_ENTRY(WM_SETFOCUS, self_->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_))); \
              return 0;)
#define ON_WM_KILLFOCUS()                                                                          \
    AFX_ENTRY(WM_KILLFOCUS, self_->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_))); \
              return 0;)
// The low word is the hit-test code and the high word the mouse message that caused the call. A
// handler returning TRUE stops further processing of the cursor.
#define ON_WM_SETCURSOR()                                                                  \
    AFX_ENTRY(WM_SETCURSOR,                                                                \
              return self_->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_)), \
                                        LOWORD(lParam_), HIWORD(lParam_));)
// The low word is the repeat count; the high word holds the scan code and key flags. ON_WM_CHAR
// splits lParam the same way.
#define ON_WM_KEYDOWN()                                                                       \
    AFX_ENTRY(WM_KEYDOWN,                                                                     \
              self_->OnKeyDown(static_cast<UINT>(wParam_), LOWORD(lParam_), HIWORD(lParam_)); \
              return 0;)
#define ON_WM_CHAR()                                                                       \
    AFX_ENTRY(WM_CHAR,                                                                     \
              self_->OnChar(static_cast<UINT>(wParam_), LOWORD(lParam_), HIWORD(lParam_)); \
              return 0;)
// The handler gets both parameters raw and must return an LRESULT, which is passed on unchanged.
#define ON_MESSAGE(msg, fn) AFX_ENTRY(msg, return self_->fn(wParam_, lParam_);)

// Commands and control notifications (WM_COMMAND: identifier low word, code high word).
#define ON_CONTROL(code, id, fn)                                     \
    {WM_COMMAND, code, static_cast<UINT>(id), static_cast<UINT>(id), \
     [](CWnd* w_, WPARAM, LPARAM) -> LRESULT {                       \
         static_cast<ThisClass*>(w_)->fn();                          \
         return 0;                                                   \
     }},
// BN_CLICKED is 0 as well, so this row equals the one ON_BN_CLICKED makes for the same identifier.
#define ON_COMMAND(id, fn) ON_CONTROL(0, id, fn)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
// The system does not send this when code sets the selection with CB_SETCURSEL, so such code must
// call the handler itself if it needs the effect.
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
// The handler takes the identifier as its argument, so one function can serve a row of buttons:
// with a range of 100 to 105, a click on button 103 calls fn(103).
#define ON_COMMAND_RANGE(firstId, lastId, fn)                              \
    {WM_COMMAND, 0, static_cast<UINT>(firstId), static_cast<UINT>(lastId), \
     [](CWnd* w_, WPARAM wParam_, LPARAM) -> LRESULT {                     \
         static_cast<ThisClass*>(w_)->fn(LOWORD(wParam_));                 \
         return 0;                                                         \
     }},
