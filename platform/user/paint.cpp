// Invalidation, painting and window contexts. Each top-level window draws
// into a backing bitmap of its own; a context of a window is a surface
// context on that bitmap clipped to the part of the window its ancestors
// leave visible, so a covered window's drawing never shows over the window
// above it.
#include <algorithm>

#include "platform/internal/screen_layout.h"
#include "platform/internal/surface.h"
#include "user/state.h"

using namespace platform;
using namespace platform::user;

namespace {

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
    return r;
}

HBITMAP DesktopBits() {
    State& st = S();
    if (!st.desktopBits) st.desktopBits = NewScreenBitmap(screen::Width(), screen::Height());
    return st.desktopBits;
}

// A context for the window's client area, limited to `clientClip` when given.
HDC MakeDC(HWND window, const RECT* clientClip) {
    State& st = S();
    if (!window || window == st.desktop) {
        RECT all{0, 0, screen::Width(), screen::Height()};
        HDC dc = gdi::CreateSurfaceDC(DesktopBits(), POINT{0, 0}, all);
        if (dc) st.dcs[dc] = st.desktop;
        return dc;
    }
    Window* w = Find(window);
    Window* top = w ? Find(TopLevelOf(window)) : nullptr;
    if (!w || !top || !top->backing) return nullptr;
    POINT origin = OriginInTopLevel(*w);
    RECT clip = VisibleInTopLevel(*w);
    if (clientClip) {
        RECT c{clientClip->left + origin.x, clientClip->top + origin.y, clientClip->right + origin.x,
               clientClip->bottom + origin.y};
        clip = Intersect(clip, c);
    }
    HDC dc = gdi::CreateSurfaceDC(top->backing, origin, clip);
    if (dc) st.dcs[dc] = window;
    return dc;
}

void UpdateTree(HWND window) {
    Window* w = Find(window);
    if (!w) return;
    if (w->hasUpdate && VisibleChain(*w)) {
        w->paintedThisDispatch = false;
        Send(window, WM_PAINT, 0, 0);
        if ((w = Find(window)) && !w->paintedThisDispatch) w->hasUpdate = w->erasePending = false;
    }
    if (!(w = Find(window))) return;
    std::vector<HWND> children = w->children;
    for (HWND c : children) UpdateTree(c);
}

}  // namespace

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    State& st = S();
    if (!window) {
        for (HWND h : std::vector<HWND>(st.zorder)) InvalidateRect(h, nullptr, erase);
        return TRUE;
    }
    Window* w = Find(window);
    if (!w) {
        SetLastError(1400);
        return FALSE;
    }
    RECT r = rect ? *rect : RECT{0, 0, w->width(), w->height()};
    InvalidateTree(*w, r, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    Window* w = Find(window);
    if (!w) return FALSE;
    if (!rect) {
        w->hasUpdate = w->erasePending = false;
        return TRUE;
    }
    // The update area is one rectangle: validating a part of it keeps what
    // is left when a whole side is cut away, and the whole of it otherwise.
    if (!w->hasUpdate) return TRUE;
    RECT u = w->update;
    RECT v = *rect;
    if (v.left <= u.left && v.right >= u.right) {
        if (v.top <= u.top && v.bottom >= u.bottom) {
            w->hasUpdate = w->erasePending = false;
            return TRUE;
        }
        if (v.top <= u.top && v.bottom > u.top)
            u.top = v.bottom;
        else if (v.bottom >= u.bottom && v.top < u.bottom)
            u.bottom = v.top;
    } else if (v.top <= u.top && v.bottom >= u.bottom) {
        if (v.left <= u.left && v.right > u.left)
            u.left = v.right;
        else if (v.right >= u.right && v.left < u.right)
            u.right = v.left;
    }
    w->update = u;
    return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase) {
    Window* w = Find(window);
    if (!w) return FALSE;
    if (!w->hasUpdate) {
        if (rect) *rect = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (rect) *rect = w->update;
    if (erase && w->erasePending) {
        RECT u = w->update;
        if (HDC dc = MakeDC(window, &u)) {
            w->erasePending = false;
            Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            ReleaseDC(window, dc);
        }
    }
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    if (!Find(window)) return FALSE;
    UpdateTree(window);
    return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    Window* w = Find(window);
    if (!w || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    RECT update = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    const bool erase = w->hasUpdate && w->erasePending;
    w->hasUpdate = w->erasePending = false;
    w->paintedThisDispatch = true;
    // The scroll bar lies outside the client area the context draws in.
    DrawScrollBar(*w);
    HDC dc = MakeDC(window, &update);
    if (!dc) return nullptr;
    paint->hdc = dc;
    paint->rcPaint = update;
    if (erase) paint->fErase = Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    MarkDirty();
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    ReleaseDC(window, paint->hdc);
    return TRUE;
}

HDC GetDC(HWND window) {
    if (window && !Find(window)) {
        SetLastError(1400);
        return nullptr;
    }
    MarkDirty();
    return MakeDC(window, nullptr);
}

int ReleaseDC(HWND, HDC hdc) {
    auto& dcs = S().dcs;
    auto it = dcs.find(hdc);
    if (it == dcs.end()) return 0;
    DeleteDC(hdc);
    dcs.erase(it);
    MarkDirty();
    return 1;
}
