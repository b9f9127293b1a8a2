// Filled and outlined shapes: Polygon, Rectangle, RoundRect, Ellipse. The
// brush fills the inside, the selected pen draws the outline over it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "gdi/lines.h"

using namespace platform::gdi;

namespace {

// Fills a shape row by row with the brush and then lays the pen over its edge, so where the two
// meet the pen wins. Polygon and Rectangle fill first and hand their corners to StrokePath.
// Ellipse and RoundRect go through DrawConvex, which asks a shape callback for two extents per
// row, one grown and one shrunk by half the pen width, and paints the band between them as
// outline. The box shapes take their corners from BoxOf, which orders them and adds the context's
// offset. Everything past that point is in device pixels.
constexpr double kEps = 1e-9;

// Even-odd fill sampled at pixel centres; a pixel on a left edge is in, one
// on a right edge is out, so adjacent polygons do not overlap.
void FillPolygon(const Target& t, std::span<const DevicePoint> points, uint32_t native) {
    if (points.size() < 3) return;
    // Rows run from the smallest y up to but not including the largest, because no edge covers its
    // own lower end. Clipping this range first means a huge polygon costs no more rows than the
    // clip has.
    int64_t top = INT64_MAX, bottom = INT64_MIN;
    for (const DevicePoint& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    top = std::max(top, t.clip.top);
    bottom = std::min(bottom, t.clip.bottom);
    std::vector<double> xs;
    for (int64_t y = top; y < bottom; ++y) {
        xs.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            DevicePoint a = points[i], b = points[(i + 1) % points.size()];
            if (a.y == b.y) continue;
            if (a.y > b.y) std::swap(a, b);
            // Each edge owns its upper end but not its lower one. A vertex where the outline
            // passes downwards is thus counted once, a peak twice and a low point not at all,
            // which keeps the number of crossings even for the pairing below.
            if (y < a.y || y >= b.y) continue;
            xs.push_back(double(a.x) + double(y - a.y) * double(b.x - a.x) / double(b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Rounding up both crossings gives a half-open pixel range: 0 and 4 fill pixels 0 to
            // 3. The epsilon absorbs division noise, so that 3.0000000001 still starts at pixel 3
            // and not 4. Clamping is done in double, before the conversion to integer.
            double x0 = std::max(std::ceil(xs[i] - kEps), double(t.clip.left));
            double x1 = std::min(std::ceil(xs[i + 1] - kEps), double(t.clip.right));
            if (x0 < x1) t.SpanDevice(y, int64_t(x0), int64_t(x1), native);
        }
    }
}

// A convex shape given by its row extent: Span(y, grow, lo, hi) yields the
// x range at row y of the shape grown outwards by `grow`.
using SpanFn = std::function<bool(double y, double grow, double* lo, double* hi)>;

// Turns an extent with both ends included into a half-open pixel range: 1.5 to 4.5 gives 2 and 5,
// so pixels 2, 3 and 4. An extent that holds no pixel centre, such as 2.3 to 2.6, gives 3 and 3,
// which is empty.
void PixelRange(double lo, double hi, int64_t* x0, int64_t* x1) {
    *x0 = int64_t(std::ceil(lo - kEps));
    *x1 = int64_t(std::floor(hi + kEps)) + 1;
}

// Paints one row at a time from two calls of span. For a box from 10 to 20 and a one-pixel pen,
// half is 0.5: the outer range is 10 to 20, the inner one 11 to 19, so the pen gets pixels 10 and
// 20 and the brush the rest.
void DrawConvex(const Target& t, int64_t top, int64_t bottom, const SpanFn& span) {
    const Pen& pen = PenOf(*t.dc);
    const Brush& brush = BrushOf(*t.dc);
    const Dib& d = *t.dib;
    bool outline = pen.style != PS_NULL;
    // Styled pens draw shapes one pixel wide.
    double width = outline ? (pen.style == PS_SOLID ? double(pen.width) : 1.0) : 0.0;
    double half = width / 2;
    uint32_t penNative = d.format->encode(d, RgbOf(pen.color));
    uint32_t brushNative = d.format->encode(d, RgbOf(brush.color));
    // The outline reaches half a pen width beyond the box, and the cast drops the fraction, so a
    // spare row is added on either side. Rows that turn out to lie outside are skipped when span
    // returns false.
    int64_t rowFrom = std::max<int64_t>(top - int64_t(half) - 1, t.clip.top);
    int64_t rowTo = std::min<int64_t>(bottom + int64_t(half) + 2, t.clip.bottom);
    for (int64_t y = rowFrom; y < rowTo; ++y) {
        double olo, ohi, ilo, ihi;
        bool outer = span(double(y), outline ? half : 0, &olo, &ohi);
        if (!outer) continue;
        int64_t ox0, ox1;
        PixelRange(olo, ohi, &ox0, &ox1);
        if (!outline) {
            if (brush.style != BS_NULL) t.SpanDevice(y, ox0, ox1, brushNative);
            continue;
        }
        bool inner = span(double(y), -half, &ilo, &ihi);
        int64_t ix0 = 0, ix1 = 0;
        if (inner) PixelRange(ilo, ihi, &ix0, &ix1);
        // Without an inner range the whole row belongs to the outline. This happens at the top and
        // bottom edges and throughout shapes no thicker than the pen.
        if (!inner || ix0 >= ix1) {
            t.SpanDevice(y, ox0, ox1, penNative);
            continue;
        }
        // A null brush leaves the inside as it was. The three spans do not overlap, so their order
        // does not matter.
        if (brush.style != BS_NULL) t.SpanDevice(y, ix0, ix1, brushNative);
        t.SpanDevice(y, ox0, ix0, penNative);
        t.SpanDevice(y, ix1, ox1, penNative);
    }
}

// Because the corners are inclusive, an empty box has right smaller than left or bottom smaller
// than top. Callers test for this and return TRUE without drawing.
struct Box {
    int64_t left, top, right, bottom;  // inclusive corners in device pixels
};

std::optional<Target> BoxOf(HDC hdc, int l, int tp, int r, int b, Box* box) {
    auto t = TargetOf(hdc);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return t;
    }
    // Corners may come in either order. The larger one is exclusive in the call and loses one
    // here: 10 and 20 become 10 to 19, while two equal values become an empty box.
    int64_t x0 = std::min(l, r), x1 = std::max(l, r), y0 = std::min(tp, b), y1 = std::max(tp, b);
    *box = {x0 + t->ox, y0 + t->oy, x1 - 1 + t->ox, y1 - 1 + t->oy};
    return t;
}

}  // namespace

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    // Two points are accepted: FillPolygon ignores them, but the outline is still stroked.
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto t = TargetOf(hdc);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::vector<DevicePoint> device;
    device.reserve(count);
    for (int i = 0; i < count; ++i) device.push_back({points[i].x + t->ox, points[i].y + t->oy});
    const Brush& brush = BrushOf(*t->dc);
    if (brush.style != BS_NULL) FillPolygon(*t, device, t->dib->format->encode(*t->dib, RgbOf(brush.color)));
    StrokePath(*t, PenOf(*t->dc), device, true);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Box box{};
    auto t = BoxOf(hdc, left, top, right, bottom, &box);
    if (!t) return FALSE;
    if (box.left > box.right || box.top > box.bottom) return TRUE;
    const Brush& brush = BrushOf(*t->dc);
    if (brush.style != BS_NULL) {
        // FillDevice does not clip, hence the Intersect. Its right and bottom are exclusive, so
        // the brush stops short of the last column and row, which are left to the outline.
        t->FillDevice(Intersect({box.left, box.top, box.right, box.bottom}, t->clip),
                      t->dib->format->encode(*t->dib, RgbOf(brush.color)));
    }
    DevicePoint corners[4] = {
        {box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
    StrokePath(*t, PenOf(*t->dc), corners, true);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    Box box{};
    auto t = BoxOf(hdc, left, top, right, bottom, &box);
    if (!t) return FALSE;
    if (box.left > box.right || box.top > box.bottom) return TRUE;
    // The centre falls between two pixels when the box has an even size: 0 to 9 gives a centre and
    // a radius of 4.5.
    double cx = (double(box.left) + double(box.right)) / 2, cy = (double(box.top) + double(box.bottom)) / 2;
    double a = (double(box.right) - double(box.left)) / 2, b = (double(box.bottom) - double(box.top)) / 2;
    DrawConvex(*t, box.top, box.bottom, [=](double y, double g, double* lo, double* hi) {
        double ra = a + g, rb = b + g;
        // A radius shrunk below zero means that the pen covers the whole inside, so there is no
        // inner range.
        if (ra < -kEps || rb < -kEps) return false;
        double v = std::fabs(y - cy);
        if (v > rb + kEps) return false;
        // Half the row's width, from the ellipse equation. With both radii 5 and a row 3 from the
        // centre it is 5 * 0.8 = 4. A flat ellipse takes its full width to avoid dividing by zero,
        // and the inner max keeps the root valid when v exceeds rb by the tolerance.
        double h =
            rb <= kEps ? std::max(ra, 0.0) : std::max(ra, 0.0) * std::sqrt(std::max(0.0, 1 - (v / rb) * (v / rb)));
        *lo = cx - h;
        *hi = cx + h;
        return true;
    });
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    Box box{};
    auto t = BoxOf(hdc, left, top, right, bottom, &box);
    if (!t) return FALSE;
    if (box.left > box.right || box.top > box.bottom) return TRUE;
    double l = double(box.left), r = double(box.right), tp = double(box.top), bt = double(box.bottom);
    // Negative ellipse sizes count as positive, and a radius stops at half the box so that
    // opposite corners cannot cross. The early return for empty boxes keeps the upper limit from
    // being negative, as std::clamp requires.
    double rx = std::clamp(std::fabs(double(ellipseWidth)) / 2, 0.0, (r - l) / 2);
    double ry = std::clamp(std::fabs(double(ellipseHeight)) / 2, 0.0, (bt - tp) / 2);
    DrawConvex(*t, box.top, box.bottom, [=](double y, double g, double* lo, double* hi) {
        if (y < tp - g - kEps || y > bt + g + kEps || l - g > r + g + kEps) return false;
        if (rx + g <= kEps || ry + g <= kEps) {
            *lo = l - g;  // the corners have shrunk away: a plain rectangle
            *hi = r + g;
            return true;
        }
        double cyTop = tp + ry, cyBottom = bt - ry;
        // Distance of the row into a corner band, 0 on the straight sides. With radii of 5 and no
        // growth, the row 2 below the top has v = 3 and h = 4, so it starts 1 pixel in from the
        // left edge.
        double v = y < cyTop ? cyTop - y : (y > cyBottom ? y - cyBottom : 0);
        double ra = rx + g, rb = ry + g;
        double h = ra;
        if (v > 0) {
            if (v > rb + kEps) return false;
            h = ra * std::sqrt(std::max(0.0, 1 - (v / rb) * (v / rb)));
        }
        *lo = l + rx - h;
        *hi = r - rx + h;
        return true;
    });
    return TRUE;
}
