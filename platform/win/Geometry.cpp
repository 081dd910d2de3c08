// Where windows are: frames, client areas, visible regions, and what a change exposes.
#include "platform/win/detail/Core.h"

namespace winsys {

// Turns window styles and parent-relative rectangles into screen frames, client areas and visible
// regions, then uses them to record and deliver repainting. Screen positions come from walking up
// the parent chain: a child is offset by its parent's client origin, which depends on the parent's
// own screen rectangle and insets. Exposure and invalidation only mark windows through hasUpdate,
// update, eraseNeeded and frameDirty. NextPaintTarget searches for those marks, and PaintWindowNow
// sends the paint messages and clears frameDirty and hasUpdate.
Insets NonClientInsets(DWORD style, DWORD exStyle) {
    Insets in;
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
    in.top = in.frame + in.caption + in.edge;
    in.bottom = in.frame + in.edge;
    return in;
}

Insets InsetsOf(const Window* w) {
    Insets in = NonClientInsets(w->style, w->exStyle);
    // The menu height depends on the window itself, not its styles, so it is added here. Callers
    // that need the real client area must use this function rather than NonClientInsets.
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

RECT WindowScreenRect(const Window* w) {
    if (!w)
        return RECT{};
    // A top-level rect is already in screen coordinates. A child's rect is relative to its
    // parent's client area, so it needs the parent's origin added.
    if (!w->parent || w->parent == Root())
        return w->rect;
    POINT o = ClientOrigin(w->parent);
    return Offset(w->rect, o.x, o.y);
}

POINT ClientOrigin(const Window* w) {
    if (!w)
        return POINT{0, 0};
    if (w == Root())
        return POINT{0, 0};
    RECT r = WindowScreenRect(w);
    Insets in = InsetsOf(w);
    return POINT{r.left + in.left, r.top + in.top};
}

RECT ClientScreenRect(const Window* w) {
    if (w == Root())
        return w->rect;
    RECT r = WindowScreenRect(w);
    Insets in = InsetsOf(w);
    RECT c{r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    // A window smaller than its own insets gets an empty client area, not an inverted one. With a
    // left and right inset of 5 and a width of 4, right would land 6 before left, so it is pulled
    // back to left.
    if (c.right < c.left)
        c.right = c.left;
    if (c.bottom < c.top)
        c.bottom = c.top;
    return c;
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

// Starts from the window's full or client rectangle, clips it to each ancestor's client area and
// the desktop, then cuts away whatever lies in front: siblings, higher top-level windows and the
// window's own visible children.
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
    // Climbs to the top-level ancestor, which the next loop needs. At each level, siblings count
    // as covering only if the window on the path has WS_CLIPSIBLINGS. Children are stored front to
    // back, so the ones before it are above it.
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

// Marks the part of this window that lies under the screen rectangle, then descends. A hidden
// window ends the walk for its whole subtree, since nothing inside it can show.
static void ExposeIn(Window* w, const RECT& screen) {
    if (!(w->style & WS_VISIBLE))
        return;
    RECT wr = WindowScreenRect(w);
    RECT hit = Intersect(wr, screen);
    if (Empty(hit))
        return;
    RECT cr = ClientScreenRect(w);
    RECT inClient = Intersect(cr, hit);
    if (!Empty(inClient)) {
        RECT local = Offset(inClient, -cr.left, -cr.top);
        InvalidateWindow(w, &local, true, false, false);
    }
    // If any of the hit lies outside the client area, the frame was touched too. A hit wholly
    // inside the client leaves the frame alone.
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

// Adds to the pending update, with a null clientRect meaning the whole client area. Only one
// bounding box is kept: {0,0,10,10} followed by {50,50,60,60} becomes {0,0,60,60}, so areas
// between them are repainted as well.
void InvalidateWindow(Window* w, const RECT* clientRect, bool erase, bool children, bool frame) {
    if (!w || w->destroyed)
        return;
    RECT all = ClientRectOf(w);
    RECT r = clientRect ? Intersect(*clientRect, all) : all;
    if (!Empty(r)) {
        if (w->hasUpdate) {
            w->update =
                RECT{std::min(w->update.left, r.left), std::min(w->update.top, r.top),
                     std::max(w->update.right, r.right), std::max(w->update.bottom, r.bottom)};
        } else {
            w->update = r;
            w->hasUpdate = true;
        }
        if (erase)
            w->eraseNeeded = true;
    }
    if (frame)
        w->frameDirty = true;
    if (children) {
        // Children are compared in screen coordinates, because each has its own client origin. An
        // empty r overlaps no child, so nothing below is touched.
        RECT screen = Offset(r, ClientOrigin(w).x, ClientOrigin(w).y);
        for (Window* c : w->children) {
            RECT cr = Intersect(WindowScreenRect(c), screen);
            if (Empty(cr))
                continue;
            RECT cc = ClientScreenRect(c);
            RECT local = Offset(Intersect(cr, cc), -cc.left, -cc.top);
            InvalidateWindow(c, Empty(local) ? nullptr : &local, erase, true, true);
        }
    }
}

// Depth first, with a window returned before its children, so a parent paints before what lies on
// top of it.
static Window* FindPaint(Window* w) {
    if (!(w->style & WS_VISIBLE) && w != Root())
        return nullptr;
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
    HWND h = w->handle;
    if (w->frameDirty) {
        // Cleared before the call so that a frame marked dirty again during WM_NCPAINT keeps its
        // mark for a later pass.
        w->frameDirty = false;
        CallProc(w, WM_NCPAINT, 0, 0);
    }
    // The procedure may have destroyed the window, so the pointer is looked up again from the
    // handle before it is used.
    w = FromHandle(h);
    if (w && w->hasUpdate) {
        CallProc(w, WM_PAINT, 0, 0);
        // A window procedure that never validates would otherwise be asked forever.
        if ((w = FromHandle(h)))
            w->hasUpdate = false;
    }
}

}  // namespace winsys
