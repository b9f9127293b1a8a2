// Between the drawing engine and the window manager: contexts that draw into
// a bitmap at an offset with a clip rectangle (window contexts), and raw
// access to a bitmap's pixels (screen composition, screenshots, tests).
#pragma once

#include <cstdint>

#include "platform/gdi.h"

namespace platform::gdi {

// A context whose logical (0, 0) is `origin` in `target`, drawing only inside
// `clip` (target pixels). DeleteDC releases it; the target stays the caller's.
HDC CreateSurfaceDC(HBITMAP target, POINT origin, RECT clip);
void SetSurfaceOrigin(HDC hdc, POINT origin, RECT clip);

struct PixelView {
    uint8_t* bits = nullptr;  // first byte of the top row
    int width = 0;
    int height = 0;
    long stride = 0;  // bytes from one row to the next one down (negative for bottom-up storage)
    int bitsPerPixel = 0;
};
bool ViewPixels(HBITMAP bitmap, PixelView* view);
COLORREF ReadPixel(HBITMAP bitmap, int x, int y);  // CLR_INVALID outside

// GDI objects alive now (leak checks).
int LiveObjectCount();

}  // namespace platform::gdi
