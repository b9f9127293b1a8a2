// The screen painted again from nothing: what the windows would show if the
// system asked each of them to draw itself whole, right now. The screen-truth
// check compares it with the screen as it stands, so that a drawing shortcut
// (a partial refresh, a missed invalidation) that leaves the screen different
// from what the program holds shows up at once.
#include <algorithm>
#include <vector>

#include "platform/internal/surface.h"
#include "platform/internal/windowing.h"
#include "user/state.h"

using namespace platform;
using namespace platform::user;

namespace {

// A colour no window paints on purpose: a pixel that keeps it was drawn by
// nobody, and the comparison shows it.
constexpr uint32_t kUnpainted = 0x00FF00FF;

void FillBacking(HBITMAP backing) {
    gdi::PixelView view;
    if (!gdi::ViewPixels(backing, &view) || view.bitsPerPixel != 32) return;
    for (int y = 0; y < view.height; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(view.bits + y * view.stride), view.width, kUnpainted);
}

}  // namespace

namespace platform::user {

ScreenImage RepaintScreenFromNothing() {
    State& st = S();
    const std::vector<HWND> order = st.zorder;
    for (HWND h : order) {
        Window* w = Find(h);
        if (!w || !(w->style & WS_VISIBLE) || !w->backing) continue;
        FillBacking(w->backing);
        InvalidateTree(*w, RECT{0, 0, w->width(), w->height()}, true);
    }
    for (HWND h : order)
        if (Find(h)) UpdateWindow(h);
    MarkDirty();
    return ComposeScreen();
}

}  // namespace platform::user
