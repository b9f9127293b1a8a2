// Pens: lines, polylines and the stroke of every outlined shape.
#include "gdi/lines.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::gdi {

namespace {

struct Dash {
    int on = 0;
    int period = 0;  // 0: solid
};

Dash DashOf(int style) {
    switch (style) {
        case PS_DASH: return {4, 8};
        case PS_DOT: return {1, 2};
        default: return {};
    }
}

int64_t RoundDiv(__int128 num, int64_t den) {
    // Rounds num / den to nearest, halves away from zero; den > 0.
    __int128 half = den / 2;
    return static_cast<int64_t>(num >= 0 ? (num + half) / den : -((-num + half) / den));
}

// One pixel wide: pixel i (0..len along the major axis) is drawn for
// i in [0, last]; `phase` is the dash position of pixel 0.
void ThinSegment(const Target& t, DevicePoint a, DevicePoint b, int64_t last, int64_t phase, Dash dash, uint32_t on,
                 uint32_t off, bool paintGaps) {
    int64_t dx = b.x - a.x, dy = b.y - a.y;
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    int64_t len = xMajor ? std::llabs(dx) : std::llabs(dy);
    int64_t major0 = xMajor ? a.x : a.y;
    int64_t dminor = xMajor ? dy : dx;
    int64_t minor0 = xMajor ? a.y : a.x;
    int step = (xMajor ? dx : dy) < 0 ? -1 : 1;
    int64_t lo = xMajor ? t.clip.left : t.clip.top;
    int64_t hi = (xMajor ? t.clip.right : t.clip.bottom) - 1;
    // Steps whose major coordinate lies inside the clip.
    int64_t iFrom = step > 0 ? lo - major0 : major0 - hi;
    int64_t iTo = step > 0 ? hi - major0 : major0 - lo;
    iFrom = std::max<int64_t>(iFrom, 0);
    iTo = std::min(iTo, last);
    for (int64_t i = iFrom; i <= iTo; ++i) {
        int64_t major = major0 + step * i;
        int64_t minor = len == 0 ? minor0 : minor0 + RoundDiv(static_cast<__int128>(dminor) * i, len);
        bool drawOn = dash.period == 0 || (phase + i) % dash.period < dash.on;
        if (!drawOn && !paintGaps) continue;
        int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
        t.PlotDevice(x, y, drawOn ? on : off);
    }
}

// The pixels whose centre lies within `r` of the segment pa-pb (its end
// points shifted by `shift` in both axes), clipped: one span per row.
void FillCapsule(const Target& t, DevicePoint pa, DevicePoint pb, double r, double shift, uint32_t native) {
    double ax = double(pa.x) + shift, ay = double(pa.y) + shift;
    double bx = double(pb.x) + shift, by = double(pb.y) + shift;
    double dx = bx - ax, dy = by - ay;
    double len2 = dx * dx + dy * dy;
    double len = std::sqrt(len2);
    constexpr double eps = 1e-9;
    double top = std::max<double>(std::ceil(std::min(ay, by) - r - eps), double(t.clip.top));
    double bottom = std::min<double>(std::floor(std::max(ay, by) + r + eps), double(t.clip.bottom - 1));
    for (double yc = top; yc <= bottom; yc += 1) {
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        auto disc = [&](double cx, double cy) {
            double v = yc - cy;
            double rest = r * r - v * v;
            if (rest < -eps) return;
            double half = std::sqrt(std::max(rest, 0.0));
            lo = std::min(lo, cx - half);
            hi = std::max(hi, cx + half);
        };
        disc(ax, ay);
        disc(bx, by);
        if (len2 > 0) {
            // The band between the end discs: 0 <= (p-a).d <= |d|^2 and
            // |(p-a) x d| <= r |d|, each linear in u = x - ax.
            double v = yc - ay;
            double uLo = -HUGE_VAL, uHi = HUGE_VAL;
            bool empty = false;
            auto constrain = [&](double coef, double min, double max) {
                if (std::fabs(coef) < 1e-12) {
                    if (0 < min - eps || 0 > max + eps) empty = true;
                    return;
                }
                double p = min / coef, q = max / coef;
                if (p > q) std::swap(p, q);
                uLo = std::max(uLo, p);
                uHi = std::min(uHi, q);
            };
            constrain(dx, -v * dy, len2 - v * dy);
            constrain(dy, v * dx - r * len, v * dx + r * len);
            if (!empty && uLo <= uHi + eps) {
                lo = std::min(lo, ax + uLo);
                hi = std::max(hi, ax + uHi);
            }
        }
        if (lo > hi) continue;
        double x0 = std::max(std::ceil(lo - eps), double(t.clip.left));
        double x1 = std::min(std::floor(hi + eps) + 1, double(t.clip.right));
        if (x0 < x1) t.SpanDevice(static_cast<int64_t>(yc), static_cast<int64_t>(x0), static_cast<int64_t>(x1), native);
    }
}

}  // namespace

void StrokePath(const Target& t, const Pen& pen, std::span<const DevicePoint> points, bool closed) {
    if (pen.style == PS_NULL || points.empty() || t.clip.Empty()) return;
    const Dib& d = *t.dib;
    uint32_t on = d.format->encode(d, RgbOf(pen.color));
    Dash dash = DashOf(pen.style);
    std::vector<DevicePoint> path(points.begin(), points.end());
    if (closed && path.size() > 1) path.push_back(path.front());
    if (path.size() == 1) path.push_back(path.front());

    if (dash.period == 0 && pen.width > 1) {
        double r = double(pen.width) / 2;
        double shift = pen.width % 2 == 0 ? -0.5 : 0.0;
        for (size_t i = 0; i + 1 < path.size(); ++i) FillCapsule(t, path[i], path[i + 1], r, shift, on);
        return;
    }
    bool paintGaps = dash.period != 0 && t.dc->bkMode == OPAQUE;
    uint32_t off = d.format->encode(d, RgbOf(t.dc->bkColor));
    // Each segment stops one pixel short of its end, which the next one
    // starts on: a line does not draw its last point, as the phone's lines
    // do not (a border drawn to the corner's far side ends on the corner).
    // A path that goes nowhere still marks its point.
    const bool nowhere = std::all_of(path.begin(), path.end(),
                                     [&](const DevicePoint& p) { return p.x == path[0].x && p.y == path[0].y; });
    int64_t phase = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        DevicePoint a = path[i], b = path[i + 1];
        int64_t len = std::max(std::llabs(b.x - a.x), std::llabs(b.y - a.y));
        ThinSegment(t, a, b, nowhere ? 0 : len - 1, phase, dash, on, off, paintGaps);
        if (dash.period) phase = (phase + len) % dash.period;
    }
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

bool Stroke(HDC hdc, std::span<const POINT> points, bool closed) {
    auto t = TargetOf(hdc);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    std::vector<DevicePoint> device;
    device.reserve(points.size());
    for (const POINT& p : points) device.push_back({p.x + t->ox, p.y + t->oy});
    StrokePath(*t, PenOf(*t->dc), device, closed);
    return true;
}

}  // namespace

BOOL LineTo(HDC hdc, int x, int y) {
    Dc* dc = FindDc(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    POINT segment[2] = {dc->position, {x, y}};
    dc->position = {x, y};
    return Stroke(hdc, segment, false) ? TRUE : FALSE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Stroke(hdc, {points, static_cast<size_t>(count)}, false) ? TRUE : FALSE;
}
