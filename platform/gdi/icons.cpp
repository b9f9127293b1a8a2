// Icons: a colour image with an AND mask or an alpha channel, drawn with
// transparency at its own size or stretched.
#include <algorithm>
#include <optional>
#include <vector>

#include "gdi/dc.h"

using namespace platform::gdi;

namespace {

// Find<Icon> matches kKind, so a handle of another kind is never taken for an icon.
// CreateIconIndirect leaves at least one of color and mask set, and drawing relies on that:
// without color it reads the mask unchecked.
struct Icon final : Object {
    static constexpr Kind kKind = Kind::Icon;
    Icon() : Object(kKind) {}
    BOOL isIcon = TRUE;
    DWORD hotX = 0, hotY = 0;
    int width = 0, height = 0;
    std::optional<Dib> color;  // absent: the mask's lower half is the XOR image
    std::optional<Dib> mask;   // 1 bits keep the screen
    bool alpha = false;        // colour has a channel of its own to blend with
};

// Scales the channel to 0..255 whatever its width: a 2-bit value of 2 gives 2 * 255 / 3 = 170.
// With no alpha mask declared, the top byte of the raw pixel is taken.
uint32_t AlphaAt(const Dib& d, int x, int y) {
    uint32_t v = d.format->get(d, x, y);
    if (d.masks[3].mask) return (((v & d.masks[3].mask) >> d.masks[3].shift) * 255) / ((1u << d.masks[3].bits) - 1);
    return v >> 24;
}

// A 32-bit image whose alpha is zero throughout counts as having none; blended, it would be
// invisible. One non-zero pixel is enough to switch DrawIconEx to blending.
bool HasAlpha(const Dib& d) {
    if (d.bpp != 32) return false;
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            if (AlphaAt(d, x, y)) return true;
        }
    }
    return false;
}

// The source is not premultiplied. Adding 127 rounds to nearest: s = 200, d = 100, a = 128 gives
// (25600 + 12700 + 127) / 255 = 150. An alpha of 0 returns dst's colour and 255 returns src's.
uint32_t Blend(uint32_t dst, uint32_t src, uint32_t a) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

HICON CreateIconIndirect(const ICONINFO* info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const Bitmap* color = Find<Bitmap>(info->hbmColor);
    const Bitmap* mask = Find<Bitmap>(info->hbmMask);
    // A null handle means that part is absent, while a non-null one that is no bitmap is an error.
    // At least one part must be there.
    if ((info->hbmColor && !color) || (info->hbmMask && !mask) || (!color && !mask)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto icon = std::make_unique<Icon>();
    icon->isIcon = info->fIcon;
    icon->hotX = info->xHotspot;
    icon->hotY = info->yHotspot;
    if (color) {
        icon->color = CopyDib(color->dib);
        if (!icon->color) return nullptr;
        icon->width = color->dib.width;
        icon->height = color->dib.height;
        icon->alpha = HasAlpha(color->dib);
    }
    if (mask) {
        icon->mask = CopyDib(mask->dib);
        if (!icon->mask) return nullptr;
        // A lone mask stacks the AND rows over the XOR rows, so 64 rows make an icon 32 high. A
        // single row would halve to 0 and is refused.
        if (!color) {
            icon->width = mask->dib.width;
            icon->height = mask->dib.height / 2;
            if (icon->height == 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
        }
    }
    return static_cast<HICON>(AddObject(std::move(icon)));
}

BOOL GetIconInfo(HICON hicon, ICONINFO* info) {
    const Icon* icon = Find<Icon>(hicon);
    if (!icon || !info) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    info->fIcon = icon->isIcon;
    info->xHotspot = icon->hotX;
    info->yHotspot = icon->hotY;
    // A mask-only icon reports no colour bitmap and its mask at full double height, the form
    // CreateIconIndirect accepts.
    info->hbmColor = icon->color ? AddBitmapCopy(*icon->color) : nullptr;
    info->hbmMask = icon->mask ? AddBitmapCopy(*icon->mask) : nullptr;
    return TRUE;
}

BOOL DestroyIcon(HICON icon) {
    if (!Find<Icon>(icon)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    RemoveObject(icon);
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON hicon, int width, int height, UINT, HBRUSH, UINT flags) {
    const Icon* icon = Find<Icon>(hicon);
    auto t = TargetOf(hdc);
    if (!icon || !t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(flags & DI_NORMAL)) flags = DI_NORMAL;
    if (width <= 0) width = icon->width;
    if (height <= 0) height = icon->height;
    // The far edges are summed in 64 bits, so a large position plus size cannot overflow.
    DeviceRect r = t->Clipped(x, y, int64_t(x) + width, int64_t(y) + height);
    if (r.Empty()) return TRUE;
    Dib& d = *t->dib;
    // The unclipped origin in device coordinates. Sampling is measured from here, so clipping the
    // left or top edge does not shift the picture.
    int64_t dx0 = int64_t(x) + t->ox, dy0 = int64_t(y) + t->oy;
    int n = static_cast<int>(r.right - r.left);
    std::vector<uint32_t> row(n);
    for (int64_t dy = r.top; dy < r.bottom; ++dy) {
        // Nearest source row, rounded down: 32 rows stretched to 48 put row 10 at 10 * 32 / 48 =
        // 6. The offset stays below height, so sy stays below icon->height.
        int sy = static_cast<int>((dy - dy0) * icon->height / height);
        d.format->rowToRgb(d, static_cast<int>(dy), static_cast<int>(r.left), n, row.data());
        for (int i = 0; i < n; ++i) {
            int sx = static_cast<int>((r.left + i - dx0) * icon->width / width);
            uint32_t& px = row[i];
            // Alpha replaces the mask entirely here; with DI_MASK alone the screen pixel is left
            // as it was.
            if (icon->color && icon->alpha) {
                if (flags & DI_IMAGE) px = Blend(px, icon->color->GetRgb(sx, sy), AlphaAt(*icon->color, sx, sy));
                continue;
            }
            uint32_t image = icon->color ? icon->color->GetRgb(sx, sy) : icon->mask->GetRgb(sx, sy + icon->height);
            bool keep = icon->mask && (icon->mask->GetRgb(sx, sy) & 0xFFFFFF) != 0;
            if (!icon->mask) {
                if (flags & DI_IMAGE) px = image;
            } else if ((flags & DI_NORMAL) == DI_NORMAL) {
                // AND, then XOR. A kept pixel under a black image stays, and under a white one it
                // inverts: 0x123456 becomes 0xEDCBA9. Where the mask is 0 the image replaces the
                // screen.
                px = (keep ? px : 0) ^ image;
            } else if (flags & DI_MASK) {
                px = keep ? px : 0;
            } else {
                px = image;
            }
        }
        d.format->rowFromRgb(d, static_cast<int>(dy), static_cast<int>(r.left), n, row.data());
    }
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }
