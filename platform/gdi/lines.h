// Pen strokes in device coordinates. A solid pen wider than one pixel has a
// round footprint of its width and covers both end points; one pixel wide
// and styled pens step along the line pixel by pixel and leave out the last
// point of an open path (a closed one ends where it began). A path of zero
// length marks one footprint. Work is bounded by the clip rectangle, not by
// the coordinates or the width.
#pragma once

#include <span>

#include "gdi/dc.h"

namespace platform::gdi {

struct DevicePoint {
    int64_t x = 0;
    int64_t y = 0;
};

// Dash patterns, in pixels along the line: PS_DASH 4 on 4 off, PS_DOT 1 on 1
// off. Gaps take the background colour when the background mode is OPAQUE.
void StrokePath(const Target& t, const Pen& pen, std::span<const DevicePoint> points, bool closed);

}  // namespace platform::gdi
