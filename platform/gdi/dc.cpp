// Memory contexts, their attributes and the objects selected into them.
#include "gdi/dc.h"

#include <algorithm>
#include <utility>

#include "platform/device.h"

namespace platform::gdi {

// Resolves context handles to Dc objects and offers the GDI calls that create, change and query
// them. Calls that need the drawable area go through TargetOf, which joins the selected bitmap
// with the context's origin and clip; plain attribute calls touch only the Dc. A context holds its
// selected objects as handles and looks them up again at each use. SelectObject and DeleteDC keep
// a second link, the bitmap's selectedInto, in step with dc->bitmap, so both sides must change
// together.
Dc* FindDc(HDC hdc) { return Find<Dc>(hdc); }

// The default clip spans the whole integer range, so a fresh context on a 100 by 50 bitmap gets
// the clip {0, 0, 100, 50}. The clip may also come out empty, and a target is still returned. The
// pointers inside are borrowed and last only as long as the context and its bitmap.
std::optional<Target> TargetOf(HDC hdc) {
    Dc* dc = FindDc(hdc);
    if (!dc) return std::nullopt;
    Bitmap* bitmap = Find<Bitmap>(dc->bitmap);
    if (!bitmap || !bitmap->dib.format) return std::nullopt;
    Target t;
    t.dc = dc;
    t.dib = &bitmap->dib;
    t.ox = dc->origin.x;
    t.oy = dc->origin.y;
    t.clip = Intersect({0, 0, bitmap->dib.width, bitmap->dib.height},
                       {dc->clip.left, dc->clip.top, dc->clip.right, dc->clip.bottom});
    return t;
}

const Pen& PenOf(const Dc& dc) {
    if (const Pen* p = Find<Pen>(dc.pen)) return *p;
    return *Find<Pen>(Stock(BLACK_PEN));
}

const Brush& BrushOf(const Dc& dc) {
    if (const Brush* b = Find<Brush>(dc.brush)) return *b;
    return *Find<Brush>(Stock(WHITE_BRUSH));
}

const Font& FontOf(const Dc& dc) {
    if (const Font* f = Find<Font>(dc.font)) return *f;
    return *Find<Font>(Stock(SYSTEM_FONT));
}

}  // namespace platform::gdi

using namespace platform::gdi;

HDC CreateCompatibleDC(HDC hdc) {
    // A null handle is accepted. A given one is only checked, as nothing is copied from it.
    if (hdc && !FindDc(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto dc = std::make_unique<Dc>();
    dc->bitmap = DefaultBitmap();
    dc->pen = static_cast<HPEN>(Stock(BLACK_PEN));
    dc->brush = static_cast<HBRUSH>(Stock(WHITE_BRUSH));
    dc->font = static_cast<HFONT>(Stock(SYSTEM_FONT));
    return static_cast<HDC>(AddObject(std::move(dc)));
}

BOOL DeleteDC(HDC hdc) {
    Dc* dc = FindDc(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // SelectObject refuses surface contexts, so only a memory context can have a back link to
    // clear. If it stayed, SelectObject would go on refusing this bitmap for other contexts.
    if (!dc->surface) {
        if (Bitmap* b = Find<Bitmap>(dc->bitmap); b && b->selectedInto == hdc) b->selectedInto = nullptr;
    }
    RemoveObject(hdc);
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    Dc* dc = FindDc(hdc);
    Object* o = FindObject(object);
    if (!dc || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Stores the new handle and gives back the old one, which lets the caller restore the earlier
    // selection.
    auto swap = [](auto& slot, HGDIOBJ value) {
        HGDIOBJ old = slot;
        slot = static_cast<std::remove_reference_t<decltype(slot)>>(value);
        return old;
    };
    switch (o->kind) {
        case Kind::Pen: return swap(dc->pen, object);
        case Kind::Brush: return swap(dc->brush, object);
        case Kind::Font: return swap(dc->font, object);
        case Kind::Bitmap: {
            auto* bitmap = static_cast<Bitmap*>(o);
            if (dc->surface) return nullptr;
            // Selecting the bitmap that is already selected changes nothing and returns the same
            // handle.
            if (dc->bitmap == object) return object;
            // A non-stock bitmap held by another context is refused. Stock bitmaps are never
            // marked, so several contexts can hold one.
            if (!bitmap->stock && bitmap->selectedInto && bitmap->selectedInto != hdc) return nullptr;
            // The old bitmap is released while dc->bitmap still names it. The comparison with hdc
            // leaves a link to another context alone.
            if (Bitmap* old = Find<Bitmap>(dc->bitmap); old && old->selectedInto == hdc) old->selectedInto = nullptr;
            if (!bitmap->stock) bitmap->selectedInto = hdc;
            return swap(dc->bitmap, object);
        }
        default: SetLastError(ERROR_INVALID_HANDLE); return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    Dc* dc = FindDc(hdc);
    if (!dc) return nullptr;
    switch (type) {
        case OBJ_PEN: return dc->pen;
        case OBJ_BRUSH: return dc->brush;
        case OBJ_FONT: return dc->font;
        case OBJ_BITMAP: return dc->bitmap;
        default: return nullptr;
    }
}

int GetDeviceCaps(HDC hdc, int index) {
    Dc* dc = hdc ? FindDc(hdc) : nullptr;
    // A null handle is allowed and falls back on the device or on fixed defaults, while an invalid
    // one yields 0 for each index.
    if (hdc && !dc) return 0;
    const Bitmap* bitmap = dc ? Find<Bitmap>(dc->bitmap) : nullptr;
    bool device = platform::Device::Exists();
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY: return device ? platform::Device::Get().profile().dpi : 96;
        case BITSPIXEL: return bitmap ? bitmap->dib.bpp : 32;
        case PLANES: return 1;
        case HORZRES:
            if (device) return platform::Device::Get().profile().screenWidth;
            return bitmap ? bitmap->dib.width : 0;
        case VERTRES:
            if (device) return platform::Device::Get().profile().screenHeight;
            return bitmap ? bitmap->dib.height : 0;
        default: return 0;
    }
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    Dc* dc = FindDc(hdc);
    if (!dc) return CLR_INVALID;
    // The top byte is dropped, so 0x010000FF is stored as 0x000000FF. A stored colour therefore
    // can't be mistaken for CLR_INVALID.
    return std::exchange(dc->textColor, color & 0xFFFFFF);
}

COLORREF GetTextColor(HDC hdc) {
    Dc* dc = FindDc(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    Dc* dc = FindDc(hdc);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->bkColor, color & 0xFFFFFF);
}

COLORREF GetBkColor(HDC hdc) {
    Dc* dc = FindDc(hdc);
    return dc ? dc->bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
    Dc* dc = FindDc(hdc);
    // Neither mode has the value 0, which leaves it free to report failure.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->bkMode, mode);
}

int GetBkMode(HDC hdc) {
    Dc* dc = FindDc(hdc);
    return dc ? dc->bkMode : 0;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    Dc* dc = FindDc(hdc);
    if (!dc) return 0;
    DeviceRect current{dc->clip.left, dc->clip.top, dc->clip.right, dc->clip.bottom};
    // Logical edges become device edges in 64 bits, so adding the origin can't overflow. With an
    // origin x of 10, a left edge of 5 becomes 15.
    DeviceRect wanted{int64_t(left) + dc->origin.x, int64_t(top) + dc->origin.y, int64_t(right) + dc->origin.x,
                      int64_t(bottom) + dc->origin.y};
    DeviceRect r = Intersect(current, wanted);
    // An empty result is stored as zeros, and further intersections with it stay empty.
    if (r.Empty()) r = {0, 0, 0, 0};
    auto narrow = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    dc->clip = {narrow(r.left), narrow(r.top), narrow(r.right), narrow(r.bottom)};
    return r.Empty() ? 1 : 2;  // NULLREGION, SIMPLEREGION
}

int GetClipBox(HDC hdc, RECT* box) {
    // Going through TargetOf bounds the answer by the bitmap as well as by the clip. The box is
    // reported in logical units: a device left edge of 15 with an origin x of 10 reads as 5.
    std::optional<Target> target = TargetOf(hdc);
    if (!target || !box) return 0;  // ERROR
    const DeviceRect& c = target->clip;
    auto narrow = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    if (c.Empty()) {
        *box = {0, 0, 0, 0};
        return 1;  // NULLREGION
    }
    *box = {narrow(c.left - target->ox), narrow(c.top - target->oy), narrow(c.right - target->ox),
            narrow(c.bottom - target->oy)};
    return 2;  // SIMPLEREGION
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    Dc* dc = FindDc(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = dc->position;
    // The position is kept in logical units, without the origin.
    dc->position = {x, y};
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    auto t = TargetOf(hdc);
    if (!t) return CLR_INVALID;
    int64_t dx = x + t->ox, dy = y + t->oy;
    // The format's put doesn't clip, so this test is what keeps the write inside the bitmap. It
    // also ensures that the casts to int lose nothing.
    if (dx < t->clip.left || dx >= t->clip.right || dy < t->clip.top || dy >= t->clip.bottom) return CLR_INVALID;
    uint32_t native = t->dib->format->encode(*t->dib, RgbOf(color));
    t->dib->format->put(*t->dib, static_cast<int>(dx), static_cast<int>(dy), native);
    // Returns the colour as stored, which may differ from the one asked for. With five bits of
    // red, 100 is encoded as 12 and decoded as 99.
    return ColorRefOf(t->dib->format->decode(*t->dib, native));
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    auto t = TargetOf(hdc);
    if (!t) return CLR_INVALID;
    int64_t dx = x + t->ox, dy = y + t->oy;
    if (dx < t->clip.left || dx >= t->clip.right || dy < t->clip.top || dy >= t->clip.bottom) return CLR_INVALID;
    return ColorRefOf(t->dib->GetRgb(static_cast<int>(dx), static_cast<int>(dy)));
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
    Dc* dc = FindDc(hdc);
    Bitmap* b = dc ? Find<Bitmap>(dc->bitmap) : nullptr;
    // Refusing a start at or past the end also keeps the unsigned subtraction below from wrapping.
    // With 16 colours, start 10 and count 20, six entries are copied.
    if (!b || !colors || b->dib.bpp > 8 || start >= static_cast<UINT>(b->dib.colorCount)) return 0;
    UINT n = std::min<UINT>(count, b->dib.colorCount - start);
    std::copy_n(b->dib.colors.begin() + start, n, colors);
    return n;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
    Dc* dc = FindDc(hdc);
    Bitmap* b = dc ? Find<Bitmap>(dc->bitmap) : nullptr;
    if (!b || !colors || b->dib.bpp > 8 || start >= static_cast<UINT>(b->dib.colorCount)) return 0;
    UINT n = std::min<UINT>(count, b->dib.colorCount - start);
    std::copy_n(colors, n, b->dib.colors.begin() + start);
    // Cached nearest-colour answers belong to the old table and would give wrong indices. Pixels
    // keep their indices, so what is already drawn takes on the new colours.
    b->dib.ColorsChanged();
    return n;
}
