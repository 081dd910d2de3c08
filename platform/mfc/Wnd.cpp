/*
 * Ties C++ objects to window handles and routes window messages to their handlers. SubclassWindow
 * enters an object in the permanent map and installs AfxWndProc, which looks the object up for
 * each message and calls its WindowProc; that tries the message maps first and the previous window
 * procedure after them. A stack of the messages being handled lets a handler pass its own message
 * on through Default. Handles without a permanent object get temporary wrappers on demand. The
 * maps and the stack have no lock, so windows and their objects must be used from one thread.
 */
#include "platform/mfc/Wnd.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/mfc/Afx.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Gdi.h"
#include "platform/win/WinHooks.h"

IMPLEMENT_DYNAMIC(CWnd, CObject)

namespace {

// Points to attached objects without owning them. Allocated once and never freed, so that a CWnd
// destroyed during static destruction can still look itself up.
std::map<HWND, CWnd*>& Permanent() {
    static auto* map = new std::map<HWND, CWnd*>();
    return *map;
}

// Owns the wrappers made by FromHandle; erasing an entry deletes the wrapper but leaves its window
// alone.
std::map<HWND, std::unique_ptr<CWnd>>& Temporary() {
    static auto* map = new std::map<HWND, std::unique_ptr<CWnd>>();
    return *map;
}

// The messages being handled, innermost last, for Default().
struct CurrentMessage {
    CWnd* wnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Messages nest when a handler sends another one: a WM_COMMAND sent while WM_LBUTTONUP is handled
// makes two entries, and the inner one is popped first.
std::vector<CurrentMessage>& Current() {
    static auto* stack = new std::vector<CurrentMessage>();
    return *stack;
}

// context is the CWnd given to AfxHookWindowCreate. The hook is taken down before anything else,
// so that a further window created meanwhile is not attached to the same object.
void CreateHook(HWND hwnd, void* context) {
    SetCreateWindowHook(nullptr, nullptr);
    static_cast<CWnd*>(context)->SubclassWindow(hwnd);
}

}  // namespace

// wnd must stay alive until the hook has fired or been cleared, as only its bare pointer is kept.
void AfxHookWindowCreate(CWnd* wnd) {
    SetCreateWindowHook(&CreateHook, wnd);
}

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    // Happens for a window whose class names this procedure while no object is attached to it,
    // either not yet or no longer.
    if (!wnd)
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    Current().push_back(CurrentMessage{wnd, message, wParam, lParam});
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    Current().pop_back();
    // Looked up afresh and compared by address alone: handling the message may have detached or
    // deleted the object, and then wnd must not be used.
    if (message == WM_NCDESTROY) {
        // The window is gone: the object lets go of it, then may delete itself.
        if (CWnd::FromHandlePermanent(hwnd) == wnd) {
            wnd->UnsubclassWindow();
            // An override may delete the object here, so nothing may touch wnd afterwards.
            wnd->PostNcDestroy();
        }
    }
    return result;
}

CWnd::CWnd() = default;

// Destroys the window only if this is its permanent object; a temporary wrapper merely refers to a
// window. Unsubclassing comes first so that the messages sent by the destruction no longer reach
// an object whose derived part is already gone.
CWnd::~CWnd() {
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        HWND h = m_hWnd;
        UnsubclassWindow();
        ::DestroyWindow(h);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    auto it = Permanent().find(hwnd);
    return it == Permanent().end() ? nullptr : it->second;
}

// Gives the permanent object, or else a temporary wrapper that later calls for the same handle
// share. The wrapper is a plain CWnd owned by the map: callers must not delete it, nor keep it
// beyond the life of the window.
CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    if (CWnd* p = FromHandlePermanent(hwnd))
        return p;
    // Wrappers of destroyed windows are swept out here, on each call that finds no permanent
    // object, so the map does not grow with every handle ever seen.
    auto& temp = Temporary();
    for (auto it = temp.begin(); it != temp.end();)
        it = ::IsWindow(it->first) ? std::next(it) : temp.erase(it);
    auto& slot = temp[hwnd];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        // Set directly, because Attach would enter the wrapper in the permanent map and its
        // destructor would then destroy the window.
        slot->m_hWnd = hwnd;
    }
    return slot.get();
}

CWnd* CWnd::GetDesktopWindow() {
    return FromHandle(::GetDesktopWindow());
}

// Refuses a null handle and an object that already has a window. It only records the pairing;
// messages reach the object once SubclassWindow has installed AfxWndProc.
BOOL CWnd::Attach(HWND hwnd) {
    if (!hwnd || m_hWnd)
        return FALSE;
    m_hWnd = hwnd;
    Permanent()[hwnd] = this;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    // The entry is erased only if it is this object's own, so a temporary wrapper cannot remove
    // the permanent object of the same handle.
    if (h && FromHandlePermanent(h) == this)
        Permanent().erase(h);
    m_hWnd = nullptr;
    return h;
}

// Attaches before it changes the procedure, so that the first message to arrive at AfxWndProc
// already finds the object.
BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!Attach(hwnd))
        return FALSE;
    WNDPROC old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    // A window of a class from AfxRegisterWndClass has AfxWndProc from the start. Saving that as
    // the previous procedure would make DefWindowProc call back into it without end.
    m_pfnSuper = old == &AfxWndProc ? &::DefWindowProcA : old;
    ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    return TRUE;
}

// An unknown id fails as well: GetDlgItem then returns null, which Attach refuses.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    return parent ? SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id))) : FALSE;
}

// When the saved procedure is DefWindowProcA, AfxWndProc may stay installed: once the map entry is
// gone it passes each message to DefWindowProcA anyway.
HWND CWnd::UnsubclassWindow() {
    if (m_hWnd && m_pfnSuper && m_pfnSuper != &::DefWindowProcA)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, LPVOID param) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, LPVOID param) {
    if (m_hWnd)
        return FALSE;
    // The hook attaches this object while CreateWindowExA is still running, so messages sent
    // during the rest of the creation can reach its handlers.
    AfxHookWindowCreate(this);
    HWND h = ::CreateWindowExA(exStyle, className, windowName, style, x, y, width, height, parent,
                               menuOrId, AfxGetInstanceHandle(), param);
    // Needed when creation fails before the hook fires; left armed, it would attach this object to
    // some later window.
    SetCreateWindowHook(nullptr, nullptr);
    if (!h) {
        // The hook may have attached the object before creation failed. Unless it lets go, m_hWnd
        // would make the next CreateEx refuse.
        if (m_hWnd)
            UnsubclassWindow();
        return FALSE;
    }
    // FALSE here means that the window exists but this object is not attached to it.
    return m_hWnd == h;
}

// Turns corners into a size: {10, 20, 110, 70} becomes 100 by 50 at (10, 20). The id travels in
// the menu parameter, where Win32 expects a child window's identifier.
BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& r,
                    CWnd* parent, UINT id, LPVOID param) {
    return CreateEx(exStyle, className, windowName, style, r.left, r.top, r.right - r.left,
                    r.bottom - r.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

// For a subclassed window, m_hWnd is cleared by AfxWndProc on WM_NCDESTROY, not here. If
// PostNcDestroy deletes the object, it is already gone when this returns.
BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// Ends every search: it has no base map, and its single entry has the null thunk at which the
// loops stop.
const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Searches from the map GetMessageMap returns towards its bases and stops at the first match, so a
// derived class's entry hides a base's entry for the same message. FALSE sends the message to
// DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        // Commands are matched by notification code and id as well, which the loop below does not
        // look at. A handled command always yields 0.
        if (!OnCommand(wParam, lParam))
            return FALSE;
        if (result)
            *result = 0;
        return TRUE;
    }
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->entries; e->thunk; ++e)
            if (e->message == message && message != WM_COMMAND) {
                LRESULT r = e->thunk(this, wParam, lParam);
                if (result)
                    *result = r;
                return TRUE;
            }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A wParam of 0x00030065 gives code 3 and id 101, so it matches an entry with code 3 and the
    // id range 100 to 110, both ends included.
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->entries; e->thunk; ++e)
            if (e->message == WM_COMMAND && e->code == code && id >= e->firstId &&
                id <= e->lastId) {
                e->thunk(this, wParam, lParam);
                return TRUE;
            }
    return FALSE;
}

// Calls the procedure that subclassing replaced, which is how a subclassed control keeps its
// built-in behaviour. An object that was attached but not subclassed has none and uses the system
// default.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_hWnd)
        return 0;
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

void CWnd::PostNcDestroy() {}

void CWnd::DoDataExchange(CDataExchange*) {}

// Repeats the innermost message of this object with its original parameters, so changes a handler
// made to its own arguments have no effect. Entries of other windows may lie above it and are
// skipped. Outside a message it returns 0.
LRESULT CWnd::Default() {
    for (auto it = Current().rbegin(); it != Current().rend(); ++it)
        if (it->wnd == this)
            return DefWindowProc(it->message, it->wParam, it->lParam);
    return 0;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return m_hWnd ? ::SendMessageA(m_hWnd, message, wParam, lParam) : 0;
}

// The guard matters: with a null handle, Win32 posts to the thread's own queue instead of failing.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return m_hWnd ? ::PostMessageA(m_hWnd, message, wParam, lParam) : FALSE;
}

// DoDataExchange overrides do the work in both directions, and a failure comes back through the
// exchange object's m_bFailed flag.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    if (!m_hWnd)
        return FALSE;
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.m_bFailed ? FALSE : TRUE;
}

BOOL CWnd::ShowWindow(int command) const {
    return m_hWnd ? ::ShowWindow(m_hWnd, command) : FALSE;
}
BOOL CWnd::IsWindowVisible() const {
    return m_hWnd ? ::IsWindowVisible(m_hWnd) : FALSE;
}
// The result tells the earlier state, nonzero if the window was disabled, and not whether the call
// succeeded.
BOOL CWnd::EnableWindow(BOOL enable) const {
    return m_hWnd ? ::EnableWindow(m_hWnd, enable) : FALSE;
}
BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd ? ::IsWindowEnabled(m_hWnd) : FALSE;
}
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) const {
    if (m_hWnd)
        ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(LPCRECT r, BOOL repaint) const {
    if (r)
        MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
}
// A null after is HWND_TOP, so the window moves to the top of the order unless flags contains
// SWP_NOZORDER.
BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) const {
    return m_hWnd ? ::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags)
                  : FALSE;
}
void CWnd::GetWindowRect(LPRECT rect) const {
    // Cleared first, so that an object without a window reports an empty rectangle and not the
    // caller's old values.
    if (rect)
        *rect = RECT{};
    if (m_hWnd)
        ::GetWindowRect(m_hWnd, rect);
}
void CWnd::GetClientRect(LPRECT rect) const {
    if (rect)
        *rect = RECT{};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, rect);
}
void CWnd::ClientToScreen(LPPOINT p) const {
    if (m_hWnd)
        ::ClientToScreen(m_hWnd, p);
}
// Converts the top left corner and shifts the whole rectangle by the difference, which keeps its
// size. With the client area at (100, 200) on the screen, {10, 10, 60, 30} becomes {110, 210, 160,
// 230}.
void CWnd::ClientToScreen(LPRECT r) const {
    if (!m_hWnd || !r)
        return;
    POINT a{r->left, r->top};
    ::ClientToScreen(m_hWnd, &a);
    ::OffsetRect(r, a.x - r->left, a.y - r->top);
}
void CWnd::ScreenToClient(LPPOINT p) const {
    if (m_hWnd)
        ::ScreenToClient(m_hWnd, p);
}
void CWnd::ScreenToClient(LPRECT r) const {
    if (!m_hWnd || !r)
        return;
    POINT a{r->left, r->top};
    ::ScreenToClient(m_hWnd, &a);
    ::OffsetRect(r, a.x - r->left, a.y - r->top);
}
void CWnd::CenterWindow(CWnd* alternateOwner) const {
    if (!m_hWnd)
        return;
    RECT over, me;
    HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetParent(m_hWnd);
    ::GetWindowRect(owner && ::IsWindowVisible(owner) ? owner : nullptr, &over);
    ::GetWindowRect(m_hWnd, &me);
    const int w = me.right - me.left, h = me.bottom - me.top;
    // Half the spare room goes on each side: an owner from 0 to 800 and a width of 300 give x =
    // 250. If the window is the wider one, the offset is negative and it overhangs both sides
    // equally.
    POINT at{over.left + (over.right - over.left - w) / 2,
             over.top + (over.bottom - over.top - h) / 2};
    // Both rectangles are in screen coordinates, but a child is positioned relative to its
    // parent's client area.
    if (GetStyle() & WS_CHILD)
        ::ScreenToClient(::GetParent(m_hWnd), &at);
    ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
BOOL CWnd::BringWindowToTop() const {
    return m_hWnd ? ::BringWindowToTop(m_hWnd) : FALSE;
}
DWORD CWnd::GetStyle() const {
    return m_hWnd ? static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)) : 0;
}
DWORD CWnd::GetExStyle() const {
    return m_hWnd ? static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE)) : 0;
}
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add) const {
    if (!m_hWnd)
        return FALSE;
    const DWORD style = GetStyle();
    // Bits are removed before others are added, so a bit in both ends up set: style 6, remove 2,
    // add 3 gives 7. An unchanged style returns FALSE, just as a missing window does.
    const DWORD next = (style & ~remove) | add;
    if (next == style)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(next));
    return TRUE;
}
CWnd* CWnd::GetParent() const {
    return m_hWnd ? FromHandle(::GetParent(m_hWnd)) : nullptr;
}
// Child windows have no owner in the system's sense, so for them the result is null; GetParent is
// the call for those.
CWnd* CWnd::GetOwner() const {
    return m_hWnd ? FromHandle(::GetWindow(m_hWnd, GW_OWNER)) : nullptr;
}
int CWnd::GetDlgCtrlID() const {
    return m_hWnd ? ::GetDlgCtrlID(m_hWnd) : 0;
}
CWnd* CWnd::GetDlgItem(int id) const {
    return m_hWnd ? FromHandle(::GetDlgItem(m_hWnd, id)) : nullptr;
}
// Returns the window that had the focus before. There is no guard here: a null handle takes the
// focus away from whichever window has it.
CWnd* CWnd::SetFocus() const {
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetCapture() const {
    return m_hWnd ? FromHandle(::SetCapture(m_hWnd)) : nullptr;
}
CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}
BOOL CWnd::SetForegroundWindow() const {
    return m_hWnd && ::SetActiveWindow(m_hWnd) ? TRUE : FALSE;
}

void CWnd::SetWindowText(const std::string& text) const {
    if (m_hWnd)
        ::SetWindowTextA(m_hWnd, text.c_str());
}
void CWnd::GetWindowText(std::string& text) const {
    text.clear();
    if (!m_hWnd)
        return;
    const int n = ::GetWindowTextLengthA(m_hWnd);
    // One byte more than the length, for the terminating zero. The reported length may exceed the
    // real one, so the string is then cut to the count actually copied.
    text.assign(static_cast<size_t>(n) + 1, '\0');
    text.resize(static_cast<size_t>(::GetWindowTextA(m_hWnd, text.data(), n + 1)));
}
int CWnd::GetWindowText(LPSTR buffer, int size) const {
    return m_hWnd ? ::GetWindowTextA(m_hWnd, buffer, size) : 0;
}
int CWnd::GetWindowTextLength() const {
    return m_hWnd ? ::GetWindowTextLengthA(m_hWnd) : 0;
}
// A null font sends a null handle, which tells the control to use the system font.
void CWnd::SetFont(CFont* font, BOOL redraw) const {
    if (m_hWnd)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}
CFont* CWnd::GetFont() const {
    return m_hWnd ? CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))) : nullptr;
}

void CWnd::Invalidate(BOOL erase) const {
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, erase);
}
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) const {
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, rect, erase);
}
void CWnd::ValidateRect(LPCRECT rect) const {
    if (m_hWnd)
        ::ValidateRect(m_hWnd, rect);
}
void CWnd::UpdateWindow() const {
    if (m_hWnd)
        ::UpdateWindow(m_hWnd);
}
BOOL CWnd::RedrawWindow(LPCRECT rect, HRGN region, UINT flags) const {
    return m_hWnd ? ::RedrawWindow(m_hWnd, rect, region, flags) : FALSE;
}
// Without a window this asks for the DC of the whole screen. Each DC obtained must go back through
// ReleaseDC on the same object.
CDC* CWnd::GetDC() const {
    return CDC::FromHandle(::GetDC(m_hWnd));
}
CDC* CWnd::GetWindowDC() const {
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}
// dc must come from this window's GetDC or GetWindowDC, and must not be used after this call.
int CWnd::ReleaseDC(CDC* dc) const {
    if (!dc)
        return 0;
    const int r = ::ReleaseDC(m_hWnd, dc->m_hDC);
    CDC::DeleteTempHandle(dc->m_hDC);
    return r;
}
void CWnd::ScrollWindow(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect) const {
    if (m_hWnd)
        ::ScrollWindow(m_hWnd, dx, dy, scrollRect, clipRect);
}

// With a null proc the timer arrives as WM_TIMER. The guard matters because Win32 ignores id when
// there is no window and picks one itself.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc) const {
    return m_hWnd ? ::SetTimer(m_hWnd, id, elapseMs, proc) : 0;
}
BOOL CWnd::KillTimer(UINT_PTR id) const {
    return m_hWnd ? ::KillTimer(m_hWnd, id) : FALSE;
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) const {
    return m_hWnd ? ::SetScrollPos(m_hWnd, bar, pos, redraw) : 0;
}
int CWnd::GetScrollPos(int bar) const {
    return m_hWnd ? ::GetScrollPos(m_hWnd, bar) : 0;
}
void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) const {
    if (m_hWnd)
        ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw);
}
void CWnd::GetScrollRange(int bar, int* minPos, int* maxPos) const {
    if (m_hWnd)
        ::GetScrollRange(m_hWnd, bar, minPos, maxPos);
}
BOOL CWnd::SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw) const {
    // The system call returns the position of the scroll box and not a success flag, so 0 has to
    // count as success.
    return m_hWnd && ::SetScrollInfo(m_hWnd, bar, info, redraw) >= 0 ? TRUE : FALSE;
}
BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const {
    if (!m_hWnd || !info)
        return FALSE;
    // Replaces the caller's mask; the other fields are passed on as they stand.
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
}
BOOL CWnd::EnableScrollBar(int bar, UINT arrows) const {
    return m_hWnd ? ::EnableScrollBar(m_hWnd, static_cast<UINT>(bar), arrows) : FALSE;
}

void CWnd::SetDlgItemText(int id, const std::string& text) const {
    if (m_hWnd)
        ::SetDlgItemTextA(m_hWnd, id, text.c_str());
}
// Reads through GetWindowText, which sizes the string itself, so no length limit applies. A
// missing control gives an empty text and 0.
int CWnd::GetDlgItemText(int id, std::string& text) const {
    if (CWnd* c = GetDlgItem(id)) {
        c->GetWindowText(text);
        return static_cast<int>(text.size());
    }
    text.clear();
    return 0;
}
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) const {
    if (m_hWnd)
        ::SetDlgItemInt(m_hWnd, id, value, isSigned);
}
// Without a window translated is not written, so a caller that tests it should set it beforehand.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    return m_hWnd ? ::GetDlgItemInt(m_hWnd, id, translated, isSigned) : 0;
}
void CWnd::CheckDlgButton(int id, UINT check) const {
    if (m_hWnd)
        ::CheckDlgButton(m_hWnd, id, check);
}
UINT CWnd::IsDlgButtonChecked(int id) const {
    return m_hWnd ? ::IsDlgButtonChecked(m_hWnd, id) : 0;
}
void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) const {
    if (m_hWnd)
        ::CheckRadioButton(m_hWnd, firstId, lastId, checkId);
}
LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
    return m_hWnd ? ::SendDlgItemMessageA(m_hWnd, id, message, wParam, lParam) : 0;
}

// The argument is a change to a nesting count, so each call needs a matching EndWaitCursor;
// RestoreWaitCursor passes 0 and leaves the count alone.
void CWnd::BeginWaitCursor() const {
    AfxDoWaitCursor(1);
}
void CWnd::EndWaitCursor() const {
    AfxDoWaitCursor(-1);
}
void CWnd::RestoreWaitCursor() const {
    AfxDoWaitCursor(0);
}

// This handler and those below ignore their arguments, because Default repeats the message with
// its original parameters. An override calls the base version to get the standard handling;
// outside a message of this object that call does nothing. Here a result of -1 makes the window's
// creation fail.
int CWnd::OnCreate(LPCREATESTRUCT) {
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
// An override must call this or validate the area itself, or WM_PAINT keeps coming back.
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
// The system's default for WM_CLOSE destroys the window, so an override keeps the window open by
// not calling this.
void CWnd::OnClose() {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
// A nonzero result ends the search for a cursor, so an override that sets its own should return
// TRUE.
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}

LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    // Names are never removed, and a set does not move its elements, so the pointers returned stay
    // valid until the process ends.
    static auto* names = new std::set<std::string>();
    char name[128];
    // The name is built from the arguments, so equal arguments share one class and only the first
    // call registers it. A style of 3 gives a name that starts with "Afx:3:".
    std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon));
    auto [it, added] = names->insert(name);
    if (added) {
        WNDCLASSA wc{};
        wc.style = classStyle;
        // Lets an object attached during creation receive messages; SubclassWindow recognises this
        // procedure and uses DefWindowProcA as the previous one.
        wc.lpfnWndProc = &AfxWndProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = it->c_str();
        ::RegisterClassA(&wc);
    }
    return it->c_str();
}
