// Window contexts for the window manager, and raw pixel access.
#include "platform/internal/surface.h"

#include "gdi/dc.h"

namespace platform::gdi {

// Makes drawing contexts over an existing bitmap for windows, and lets callers read a bitmap's
// pixels directly. A context made here is marked as a surface, and only such a context can later
// be moved or reclipped by SetSurfaceOrigin.
HDC CreateSurfaceDC(HBITMAP target, POINT origin, RECT clip) {
    if (!Find<Bitmap>(target)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto dc = std::make_unique<Dc>();
    dc->surface = true;
    dc->bitmap = target;
    dc->origin = origin;
    dc->clip = clip;
    dc->pen = static_cast<HPEN>(Stock(BLACK_PEN));
    dc->brush = static_cast<HBRUSH>(Stock(WHITE_BRUSH));
    dc->font = static_cast<HFONT>(Stock(SYSTEM_FONT));
    return static_cast<HDC>(AddObject(std::move(dc)));
}

void SetSurfaceOrigin(HDC hdc, POINT origin, RECT clip) {
    Dc* dc = FindDc(hdc);
    // Other contexts are left unchanged, without an error.
    if (!dc || !dc->surface) return;
    dc->origin = origin;
    dc->clip = clip;
}

bool ViewPixels(HBITMAP bitmap, PixelView* view) {
    const Bitmap* b = Find<Bitmap>(bitmap);
    if (!b || !view) return false;
    const Dib& d = b->dib;
    view->bits = d.Row(0);
    view->width = d.width;
    view->height = d.height;
    // Rows of a bottom-up bitmap lie in reverse order in memory, so stepping to the next row down
    // needs a negative stride.
    view->stride = d.topDown ? d.stride : -d.stride;
    view->bitsPerPixel = d.bpp;
    return true;
}

COLORREF ReadPixel(HBITMAP bitmap, int x, int y) {
    const Bitmap* b = Find<Bitmap>(bitmap);
    if (!b || x < 0 || y < 0 || x >= b->dib.width || y >= b->dib.height) return CLR_INVALID;
    return ColorRefOf(b->dib.GetRgb(x, y));
}

int LiveObjectCount() { return CountLive(); }

}  // namespace platform::gdi
