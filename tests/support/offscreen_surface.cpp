/*
 * Draws into a memory bitmap through GDI and hands the result back as an Image. Drawn makes a
 * surface, lets the callback paint on its device context and copies the pixels before the surface
 * goes away.
 */
#include "support/offscreen_surface.h"

namespace testing_support {

OffscreenSurface::OffscreenSurface(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for a top-down bitmap, with row 0 first in memory.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
    RECT all = {0, 0, width, height};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

OffscreenSurface::~OffscreenSurface() {
    // GDI does not delete a bitmap while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

Image OffscreenSurface::Pixels() const {
    Image image{width_, height_, {}};
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const COLORREF c = At(x, y);
            // COLORREF keeps red in its low byte, so pure red arrives as 0x0000FF and is stored as
            // 0xFF0000.
            image.pixels.push_back((uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c));
        }
    }
    return image;
}

Image Drawn(int width, int height, const std::function<void(HDC, const RECT&)>& draw) {
    OffscreenSurface surface(width, height);
    const RECT all = {0, 0, width, height};
    draw(surface.dc(), all);
    return surface.Pixels();
}

}  // namespace testing_support
