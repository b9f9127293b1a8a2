// Vertical scroll bars: the range, page and position a window sets, the bar
// drawn in the strip beside its client area, and where a tap lands on it.
// Sums are taken wide, so any range a caller sets is safe.
#include <algorithm>

#include "platform/internal/surface.h"
#include "user/state.h"

using namespace platform;
using namespace platform::user;

namespace {

int BarWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

// Both ends count, so 0 to 99 spans 100. Widening before the subtraction keeps extreme ranges from
// overflowing an int.
long long Span(const ScrollRange& r) { return static_cast<long long>(r.max) - r.min + 1; }

// The highest position at which a whole page still fits: range 0 to 99 with page 10 gives 90. A
// page of 0 counts as 1, which gives max, and a page longer than the range gives min.
int LastPosition(const ScrollRange& r) {
    const long long last = static_cast<long long>(r.max) - std::max<long long>(r.page, 1) + 1;
    return static_cast<int>(std::max<long long>(r.min, last));
}

struct Thumb {
    int top = 0;
    int bottom = 0;
};

// The thumb is as long, against the bar, as the page is against the range.
Thumb ThumbOf(const Window& w) {
    const ScrollRange& r = w.vscroll;
    const int height = w.height();
    // With height 200, range 0 to 99, page 25, position 30 and a bar no wider than 50, length is
    // 50, travel 150 and steps 75, so the thumb runs from 60 to 110. Both callers check
    // ScrollBarShown first, so Span is at least 2 here.
    const int length = std::max(BarWidth(), static_cast<int>(static_cast<long long>(height) * r.page / Span(r)));
    const long long travel = height - length;
    const long long steps = static_cast<long long>(LastPosition(r)) - r.min;
    const int top = steps > 0 ? static_cast<int>(travel * (static_cast<long long>(r.pos) - r.min) / steps) : 0;
    return Thumb{top, top + length};
}

void FillColor(HDC dc, RECT r, int colorIndex) {
    HBRUSH brush = CreateSolidBrush(GetSysColor(colorIndex));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

}  // namespace

namespace platform::user {

// Computed on each call, not stored, so a change of range, page or width can flip the answer and
// the client width with it. A page covering the whole range leaves nothing to scroll.
bool ScrollBarShown(const Window& w) {
    const ScrollRange& r = w.vscroll;
    return r.max > r.min && r.page < Span(r) && w.width() > BarWidth();
}

int ClientWidth(const Window& w) { return ScrollBarShown(w) ? w.width() - BarWidth() : w.width(); }

void DrawScrollBar(const Window& w) {
    if (!ScrollBarShown(w) || !VisibleChain(w)) return;
    Window* top = Find(TopLevelOf(w.handle));
    if (!top || !top->backing) return;
    POINT origin = OriginInTopLevel(w);
    RECT clip{origin.x + ClientWidth(w), origin.y, origin.x + w.width(), origin.y + w.height()};
    if (w.child()) {
        // The bar lies outside the window's client area, so only its
        // ancestors limit it.
        const Window* parent = Find(w.parent);
        RECT visible = parent ? VisibleInTopLevel(*parent) : clip;
        clip = RECT{std::max(clip.left, visible.left), std::max(clip.top, visible.top),
                    std::min(clip.right, visible.right), std::min(clip.bottom, visible.bottom)};
        if (clip.right <= clip.left || clip.bottom <= clip.top) return;
    }
    // This context is not entered in the dcs table, so ReleaseDC would not find it; it has to be
    // deleted here.
    HDC dc = gdi::CreateSurfaceDC(top->backing, origin, clip);
    if (!dc) return;
    const int left = ClientWidth(w);
    FillColor(dc, RECT{left, 0, w.width(), w.height()}, COLOR_SCROLLBAR);
    const Thumb thumb = ThumbOf(w);
    const int inset = std::max(1, BarWidth() / 5);
    FillColor(dc, RECT{left + inset, thumb.top + inset, w.width() - inset, thumb.bottom - inset}, COLOR_BTNSHADOW);
    DeleteDC(dc);
    MarkDirty();
}

bool ScrollBarHit(const Window& w, POINT point, int* code) {
    if (!ScrollBarShown(w) || point.x < ClientWidth(w) || point.x >= w.width() || point.y < 0 || point.y >= w.height())
        return false;
    // The code is written only on a hit, and -1 stands for the thumb itself.
    const Thumb thumb = ThumbOf(w);
    *code = point.y < thumb.top ? SB_PAGEUP : point.y >= thumb.bottom ? SB_PAGEDOWN : -1;
    return true;
}

}  // namespace platform::user

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw) {
    Window* w = Find(window);
    if (!w || bar != SB_VERT || !info) return 0;
    ScrollRange& r = w->vscroll;
    const bool wasShown = ScrollBarShown(*w);
    if (info->fMask & SIF_RANGE) {
        r.min = info->nMin;
        r.max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE) r.page = static_cast<UINT>(std::min<long long>(info->nPage, Span(r)));
    if (info->fMask & SIF_POS) r.pos = info->nPos;
    // Runs whatever the mask holds, since a new range or page can strand the old position: 95 in 0
    // to 99 becomes 90 once the page is 10. LastPosition is never below min, as clamp requires.
    r.pos = std::clamp(r.pos, r.min, LastPosition(r));
    // Copied before WM_SIZE goes out, because its handler may destroy the window and leave r
    // dangling.
    const int pos = r.pos;
    if (ScrollBarShown(*w) != wasShown) {
        // The client area grew or shrank by the bar.
        InvalidateTree(*w, RECT{0, 0, w->width(), w->height()}, true);
        MarkDirty();
        Send(window, WM_SIZE, 0, MAKELPARAM(ClientWidth(*w), w->height()));
    } else if (redraw && (w = Find(window))) {
        DrawScrollBar(*w);
    }
    return pos;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
    Window* w = Find(window);
    if (!w || bar != SB_VERT || !info) return FALSE;
    const ScrollRange& r = w->vscroll;
    if (info->fMask & SIF_RANGE) {
        info->nMin = r.min;
        info->nMax = r.max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = r.page;
    if (info->fMask & SIF_POS) info->nPos = r.pos;
    info->nTrackPos = r.pos;
    return TRUE;
}
