// Drawing contexts: what a context holds, and the target (bitmap, origin and
// clip) that every primitive draws into.
#pragma once

#include <cstdint>
#include <optional>

#include "gdi/dib.h"
#include "gdi/objects.h"

namespace platform::gdi {

struct Dc final : Object {
    static constexpr Kind kKind = Kind::Dc;
    Dc() : Object(kKind) {}
    bool surface = false;                                   // a window context made by CreateSurfaceDC
    HBITMAP bitmap = nullptr;                               // selected bitmap, or the surface's target
    POINT origin{0, 0};                                     // device position of logical (0, 0)
    RECT clip{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};  // device pixels
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    POINT position{0, 0};
};

struct DeviceRect {
    int64_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool Empty() const { return left >= right || top >= bottom; }
};

DeviceRect Intersect(const DeviceRect& a, const DeviceRect& b);

// Where a context draws: logical (x, y) is device (x + ox, y + oy); nothing
// outside `clip` (which lies inside the bitmap) is touched.
struct Target {
    Dc* dc = nullptr;
    Dib* dib = nullptr;
    int64_t ox = 0;
    int64_t oy = 0;
    DeviceRect clip;

    // Device rectangle of a logical one, clipped.
    DeviceRect Clipped(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
        return Intersect({left + ox, top + oy, right + ox, bottom + oy}, clip);
    }
    void FillDevice(const DeviceRect& r, uint32_t native) const;                // r already clipped
    void SpanDevice(int64_t y, int64_t x0, int64_t x1, uint32_t native) const;  // clips; x1 exclusive
    void PlotDevice(int64_t x, int64_t y, uint32_t native) const;               // clips
};

Dc* FindDc(HDC hdc);
// The target of a context, or nothing for an invalid context or bitmap.
std::optional<Target> TargetOf(HDC hdc);
// Selected objects; a stale handle reads as the default object.
const Pen& PenOf(const Dc& dc);
const Brush& BrushOf(const Dc& dc);
const Font& FontOf(const Dc& dc);

}  // namespace platform::gdi
