// Clipped pixel writes shared by the primitives.
#include <algorithm>

#include "gdi/dc.h"

namespace platform::gdi {

// Turns device rectangles, spans and points into calls on the bitmap's pixel format. SpanDevice
// and PlotDevice clip for themselves; FillDevice does not, so its callers pass a rectangle already
// cut with Intersect, whose result may be empty.
DeviceRect Intersect(const DeviceRect& a, const DeviceRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

void Target::FillDevice(const DeviceRect& r, uint32_t native) const {
    if (r.Empty()) return;
    for (int64_t y = r.top; y < r.bottom; ++y) {
        dib->format->fillSpan(*dib, static_cast<int>(y), static_cast<int>(r.left), static_cast<int>(r.right), native);
    }
}

void Target::SpanDevice(int64_t y, int64_t x0, int64_t x1, uint32_t native) const {
    if (y < clip.top || y >= clip.bottom) return;
    // Clipping happens in 64 bits, before the casts to int, so far-off coordinates are cut down
    // rather than wrapped.
    x0 = std::max(x0, clip.left);
    x1 = std::min(x1, clip.right);
    if (x0 >= x1) return;
    dib->format->fillSpan(*dib, static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1), native);
}

void Target::PlotDevice(int64_t x, int64_t y, uint32_t native) const {
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
    dib->format->put(*dib, static_cast<int>(x), static_cast<int>(y), native);
}

}  // namespace platform::gdi
