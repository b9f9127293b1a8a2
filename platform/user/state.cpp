/*
 * Looks up windows by handle, works out where they sit, and keeps their update areas, backing
 * bitmaps and drawing contexts. All of it goes through the one State that S() returns, and handles
 * turn into windows through Find. The geometry walks parent links up to the top-level window,
 * while invalidation walks child lists down, moving the rectangle into each child's coordinates.
 */
#include "user/state.h"

#include <algorithm>

#include "core/per_device.h"
#include "platform/internal/surface.h"
#include "platform/internal/windowing.h"

namespace platform::user {

namespace {

// Dropping the state touches no other module: their state may be gone
// already, and every object the drawing engine holds goes with it.
PerDevice<State> g_state;

// Right and bottom edges are exclusive, so rectangles that merely touch, such as 0..10 and 10..20,
// give the all-zero rectangle.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
    return r;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

State& S() { return g_state.Use(); }

Window* Find(HWND window) {
    if (!window) return nullptr;
    auto& windows = S().windows;
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second.get();
}

bool IsProxy(HWND window) { return S().proxyClass.count(window) != 0; }

// A child whose parent can't be found counts as its own top; an unknown handle gives null.
HWND TopLevelOf(HWND window) {
    Window* w = Find(window);
    while (w && w->child()) {
        Window* p = Find(w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->handle : nullptr;
}

// The top-level window's own rect is left out because it is in screen pixels: a child at (10, 20)
// inside a child at (5, 30) gives (15, 50).
POINT OriginInTopLevel(const Window& w) {
    POINT p{0, 0};
    const Window* cur = &w;
    while (cur->child()) {
        p.x += cur->rect.left;
        p.y += cur->rect.top;
        cur = Find(cur->parent);
        if (!cur) break;
    }
    return p;
}

// Clips by ancestors only; overlapping siblings are not subtracted. Once the result is empty,
// further intersections keep it empty.
RECT VisibleInTopLevel(const Window& w) {
    POINT o = OriginInTopLevel(w);
    RECT r{o.x, o.y, o.x + ClientWidth(w), o.y + w.height()};
    const Window* cur = &w;
    while (cur->child()) {
        const Window* parent = Find(cur->parent);
        if (!parent) break;
        POINT po = OriginInTopLevel(*parent);
        r = Intersect(r, RECT{po.x, po.y, po.x + ClientWidth(*parent), po.y + parent->height()});
        cur = parent;
    }
    return r;
}

POINT ScreenOrigin(const Window& w) {
    POINT p = OriginInTopLevel(w);
    if (Window* top = Find(TopLevelOf(w.handle))) {
        p.x += top->rect.left;
        p.y += top->rect.top;
    }
    return p;
}

// A child whose chain breaks before a top-level window counts as hidden.
bool VisibleChain(const Window& w) {
    const Window* cur = &w;
    while (cur) {
        if (!(cur->style & WS_VISIBLE)) return false;
        if (!cur->child()) return true;
        cur = Find(cur->parent);
    }
    return false;
}

void MarkDirty() { S().dirty = true; }

// Window contexts cannot leave out the children, so a parent's paint covers
// them and every child under an invalid area is invalidated as well; parents
// paint before their children.
void InvalidateTree(Window& w, const RECT& clientRect, bool erase) {
    RECT r = Intersect(clientRect, RECT{0, 0, ClientWidth(w), w.height()});
    if (Empty(r)) return;
    if (w.hasUpdate) {
        // The update area is a single bounding box, so {0,0,10,10} joined with {20,20,30,30}
        // becomes {0,0,30,30}, including parts nobody invalidated.
        w.update = RECT{std::min(w.update.left, r.left), std::min(w.update.top, r.top),
                        std::max(w.update.right, r.right), std::max(w.update.bottom, r.bottom)};
    } else {
        w.update = r;
        w.hasUpdate = true;
    }
    // A later call without erase leaves an earlier erase request standing.
    if (erase) w.erasePending = true;
    for (HWND c : w.children) {
        Window* child = Find(c);
        // Skipping a hidden child skips its whole subtree too.
        if (!child || !(child->style & WS_VISIBLE)) continue;
        RECT cr{r.left - child->rect.left, r.top - child->rect.top, r.right - child->rect.left,
                r.bottom - child->rect.top};
        InvalidateTree(*child, cr, erase);
    }
}

HBITMAP NewScreenBitmap(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = std::max(width, 1);
    // A negative height makes the rows run top-down; the minimum of 1 keeps an empty window from
    // asking for a zero-sized bitmap.
    info.bmiHeader.biHeight = -std::max(height, 1);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

void AllocateBacking(Window& w) {
    if (w.child()) return;
    // Contexts draw into the old bitmap, so they must go before it is deleted. The old drawing is
    // not copied over.
    ReleaseWindowDCs(w.handle);
    if (w.backing) DeleteObject(w.backing);
    w.backing = NewScreenBitmap(w.width(), w.height());
}

// For a top-level window this also drops its descendants' contexts, which are found through parent
// links, so the window must still be in the map. For a child it drops only that child's own.
void ReleaseWindowDCs(HWND window) {
    auto& dcs = S().dcs;
    for (auto it = dcs.begin(); it != dcs.end();) {
        HWND top = TopLevelOf(it->second);
        if (it->second == window || top == window) {
            DeleteDC(it->first);
            it = dcs.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform::user
