// Where windows are: frames, client areas, visible regions, and what a change exposes.
#include <utility>

#include "platform/win/detail/Core.h"

namespace winsys {

namespace {

// Below any screen: the bottom of a window whose height is not worked out yet.
constexpr LONG kOpenBottom = 1 << 28;

RECT ClientWithin(const Window* w, const RECT& r) {
    Insets in = InsetsOf(w);
    RECT c{r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    // Insets wider than the window would turn the rectangle inside out: with a width of 4 and
    // insets of 3, left is 3 and right is 1, so right is moved to 3 and the client area is empty.
    if (c.right < c.left)
        c.right = c.left;
    if (c.bottom < c.top)
        c.bottom = c.top;
    return c;
}

}  // namespace

Insets NonClientInsets(DWORD style, DWORD exStyle) {
    Insets in;
    // WS_CAPTION is made of two style bits, WS_BORDER and WS_DLGFRAME, so both must be present;
    // testing for either would give plain bordered windows a caption.
    const bool captioned = (style & WS_CAPTION) == WS_CAPTION;
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        in.frame = 3;
    else if (style & WS_BORDER)
        in.frame = 1;
    if (exStyle & WS_EX_CLIENTEDGE)
        in.edge = 2;
    if (captioned)
        in.caption = GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    in.vscroll = (style & WS_VSCROLL) != 0;
    in.left = in.frame + in.edge;
    in.right = in.frame + in.edge + (in.vscroll ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    // With a frame of 3, a caption of 18 and a client edge of 2, the client area starts 23 pixels
    // down and 5 pixels in.
    in.top = in.frame + in.caption + in.edge;
    in.bottom = in.frame + in.edge;
    return in;
}

Insets InsetsOf(const Window* w) {
    Insets in = NonClientInsets(w->style, w->exStyle);
    // The menu height needs the window itself, not just its styles, so it is added here and pushes
    // only the top edge down.
    in.menu = MenuBarHeight(w);
    in.top += in.menu;
    return in;
}

RECT MenuBarScreenRect(const Window* w) {
    Insets in = InsetsOf(w);
    if (!in.menu)
        return RECT{};
    RECT r = WindowScreenRect(w);
    const int top = r.top + in.frame + in.caption;
    return RECT{r.left + in.frame, top, r.right - in.frame, top + in.menu};
}

// Runs the window's waiting size calculation, if there is one, and then trims the pending update
// to the result. That call may destroy the window, so it is found again by its handle.
void SettleSize(const Window* w) {
    if (!w || !w->pendingSize)
        return;
    const HWND h = w->handle;
    Window* settling = FromHandle(h);
    if (!settling)
        return;
    // The callback is cleared before it is called, so geometry questions it asks do not start it a
    // second time.
    std::exchange(settling->pendingSize, nullptr)(h);
    // What waited for painting was clipped only by the edges that were known.
    if ((settling = FromHandle(h)) && settling->hasUpdate) {
        settling->update = Intersect(settling->update, ClientRectOf(settling));
        // If the waiting area lay wholly beyond the real bottom edge, there is nothing left to
        // paint or erase.
        if (Empty(settling->update))
            settling->hasUpdate = settling->eraseNeeded = false;
    }
}

// Gives the screen position without working out a pending size; the bottom then lies far below any
// screen. A child's rectangle is relative to its parent's client area, a top-level one is already
// in screen coordinates.
RECT KnownScreenRect(const Window* w) {
    if (!w)
        return RECT{};
    RECT r = w->rect;
    if (w->pendingSize)
        r.bottom = kOpenBottom;
    if (!w->parent || w->parent == Root())
        return r;
    POINT o = ClientOrigin(w->parent);
    return Offset(r, o.x, o.y);
}

RECT WindowScreenRect(const Window* w) {
    SettleSize(w);
    return KnownScreenRect(w);
}

// A pending size moves no corner but the bottom ones.
POINT ClientOrigin(const Window* w) {
    if (!w)
        return POINT{0, 0};
    if (w == Root())
        return POINT{0, 0};
    // For a parent client area at (100, 50), a child at (10, 20) with a frame of 1 has its client
    // origin at (111, 71).
    RECT r = KnownScreenRect(w);
    Insets in = InsetsOf(w);
    return POINT{r.left + in.left, r.top + in.top};
}

RECT ClientScreenRect(const Window* w) {
    if (w == Root())
        return w->rect;
    return ClientWithin(w, WindowScreenRect(w));
}

RECT KnownClientScreenRect(const Window* w) {
    if (w == Root())
        return w->rect;
    return ClientWithin(w, KnownScreenRect(w));
}

RECT ClientRectOf(const Window* w) {
    RECT c = ClientScreenRect(w);
    return RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

RECT VScrollScreenRect(const Window* w) {
    Insets in = InsetsOf(w);
    if (!in.vscroll)
        return RECT{};
    RECT c = ClientScreenRect(w);
    // The bar begins where the client area ends, in the strip that the right inset has set aside
    // for it.
    return RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
}

RECT CaptionScreenRect(const Window* w) {
    Insets in = InsetsOf(w);
    if (!in.caption)
        return RECT{};
    RECT r = WindowScreenRect(w);
    return RECT{r.left + in.frame, r.top + in.frame, r.right - in.frame,
                r.top + in.frame + in.caption};
}

bool IsTransparentForClipping(const Window* w) {
    // Group boxes draw only their frame and leave their inside to the parent.
    return w->cls && w->cls->key == "button" && (w->style & BS_TYPEMASK) == BS_GROUPBOX;
}

// Finds what can be seen of a window, as screen rectangles: it starts with the window's own area,
// cuts it to its ancestors and the screen, then takes away whatever lies on top. A hidden window,
// or one in a hidden parent, gives an empty region.
Region VisibleRegion(const Window* w, bool clientOnly) {
    if (!w || !IsVisibleChain(w))
        return {};
    if (w == Root()) {
        Region region{Root()->rect};
        for (const Window* top : Root()->children)
            if (top->style & WS_VISIBLE)
                region = SubtractRect(region, WindowScreenRect(top));
        return region;
    }
    Region region{clientOnly ? ClientScreenRect(w) : WindowScreenRect(w)};
    for (const Window* a = w->parent; a && a != Root(); a = a->parent)
        region = IntersectRegion(region, ClientScreenRect(a));
    region = IntersectRegion(region, Root()->rect);
    // Top-level windows above this one's top-level window cover it.
    const Window* top = w;
    // Climbs to the top-level window, removing at each level with WS_CLIPSIBLINGS the visible
    // siblings that come earlier in the list, as those are higher in the z-order. The loop below
    // needs the window it ends on.
    while (top->parent && top->parent != Root()) {
        if (top->style & WS_CLIPSIBLINGS) {
            for (const Window* s : top->parent->children) {
                if (s == top)
                    break;
                if (s->style & WS_VISIBLE)
                    region = SubtractRect(region, WindowScreenRect(s));
            }
        }
        top = top->parent;
    }
    for (const Window* s : Root()->children) {
        if (s == top)
            break;
        if (s->style & WS_VISIBLE)
            region = SubtractRect(region, WindowScreenRect(s));
    }
    // A child is clipped to its parent's client area, so it never covers the parent's frame
    // or scroll bar, however far it reaches.
    for (const Window* c : w->children)
        if ((c->style & WS_VISIBLE) && !IsTransparentForClipping(c))
            region = SubtractRect(region, Intersect(WindowScreenRect(c), ClientScreenRect(w)));
    return region;
}

// Exposing and invalidating work with what is known of a pending size: a window may then wait
// for more painting than it needs until its size is worked out and clips it.
static void ExposeIn(Window* w, const RECT& screen) {
    if (!(w->style & WS_VISIBLE))
        return;
    RECT wr = KnownScreenRect(w);
    RECT hit = Intersect(wr, screen);
    if (Empty(hit))
        return;
    RECT cr = KnownClientScreenRect(w);
    RECT inClient = Intersect(cr, hit);
    if (!Empty(inClient)) {
        // InvalidateWindow expects client coordinates, so a screen point (120, 80) in a client
        // area at (100, 50) becomes (20, 30).
        RECT local = Offset(inClient, -cr.left, -cr.top);
        InvalidateWindow(w, &local, true, false, false);
    }
    // An exposed part reaching past the client area touches the frame, which WM_NCPAINT must then
    // redraw.
    if (!(hit.left >= cr.left && hit.top >= cr.top && hit.right <= cr.right &&
          hit.bottom <= cr.bottom))
        w->frameDirty = true;
    for (Window* c : w->children)
        ExposeIn(c, screen);
}

void ExposeScreenRect(const RECT& screen) {
    Window* root = Root();
    RECT local = Intersect(screen, root->rect);
    if (Empty(local))
        return;
    InvalidateWindow(root, &local, true, false, false);
    for (Window* top : root->children)
        ExposeIn(top, local);
}

// Adds a client rectangle, or the whole client area when it is null, to what waits for painting.
// It only records the need; nothing is drawn here.
void InvalidateWindow(Window* w, const RECT* clientRect, bool erase, bool children, bool frame) {
    if (!w || w->destroyed)
        return;
    const RECT known = KnownClientScreenRect(w);
    const RECT all{0, 0, known.right - known.left, known.bottom - known.top};
    RECT r = clientRect ? Intersect(*clientRect, all) : all;
    if (!Empty(r)) {
        if (w->hasUpdate) {
            // One rectangle is kept, the bounds of old and new together: (0, 0, 10, 10) and (50,
            // 50, 60, 60) become (0, 0, 60, 60).
            w->update =
                RECT{std::min(w->update.left, r.left), std::min(w->update.top, r.top),
                     std::max(w->update.right, r.right), std::max(w->update.bottom, r.bottom)};
        } else {
            w->update = r;
            w->hasUpdate = true;
        }
        // A request without erase leaves an earlier one standing, since the flag is only ever set
        // here.
        if (erase)
            w->eraseNeeded = true;
    }
    if (frame)
        w->frameDirty = true;
    if (children) {
        RECT screen = Offset(r, ClientOrigin(w).x, ClientOrigin(w).y);
        for (Window* c : w->children) {
            RECT cr = Intersect(KnownScreenRect(c), screen);
            if (Empty(cr))
                continue;
            RECT cc = KnownClientScreenRect(c);
            RECT local = Offset(Intersect(cr, cc), -cc.left, -cc.top);
            InvalidateWindow(c, Empty(local) ? nullptr : &local, erase, true, true);
        }
    }
}

static Window* FindPaint(Window* w) {
    if (!(w->style & WS_VISIBLE) && w != Root())
        return nullptr;
    // The window comes before its children, because its own painting belongs beneath theirs.
    if (w->frameDirty || w->hasUpdate)
        return w;
    // Children from the bottom of the z-order up, so the top one paints last.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (Window* t = FindPaint(*it))
            return t;
    return nullptr;
}

Window* NextPaintTarget() {
    Window* root = Root();
    // The desktop goes first so that windows are painted over it. Null means nothing visible is
    // waiting.
    if (root->hasUpdate)
        return root;
    for (auto it = root->children.rbegin(); it != root->children.rend(); ++it)
        if (Window* t = FindPaint(*it))
            return t;
    return nullptr;
}

void PaintWindowNow(Window* w) {
    if (!w || w->destroyed)
        return;
    // The size callback and both messages can destroy the window, so after each one the pointer is
    // fetched again from this handle.
    HWND h = w->handle;
    SettleSize(w);
    if (!(w = FromHandle(h)))
        return;
    if (w->frameDirty) {
        // Cleared before the message, so a frame made dirty again while it is handled stays marked
        // for the next round.
        w->frameDirty = false;
        CallProc(w, WM_NCPAINT, 0, 0);
    }
    w = FromHandle(h);
    if (w && w->hasUpdate) {
        CallProc(w, WM_PAINT, 0, 0);
        // A window procedure that never validates would otherwise be asked forever.
        if ((w = FromHandle(h)))
            w->hasUpdate = false;
    }
}

}  // namespace winsys
