// Block copies and fills: BitBlt, StretchBlt, TransparentBlt, PatBlt,
// FillRect, FrameRect. Pixels cross formats through rows of 0x00RRGGBB.
#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "gdi/dc.h"

using namespace platform::gdi;

namespace {

enum class Op { Copy, Paint, And, Invert, NotCopy, DstInvert, Pattern, Black, White };

// Only these nine codes are accepted; for others *op stays unset and the callers report an invalid
// parameter.
bool OpOf(DWORD rop, Op* op) {
    switch (rop) {
        case SRCCOPY: *op = Op::Copy; return true;
        case SRCPAINT: *op = Op::Paint; return true;
        case SRCAND: *op = Op::And; return true;
        case SRCINVERT: *op = Op::Invert; return true;
        case NOTSRCCOPY: *op = Op::NotCopy; return true;
        case DSTINVERT: *op = Op::DstInvert; return true;
        case PATCOPY: *op = Op::Pattern; return true;
        case BLACKNESS: *op = Op::Black; return true;
        case WHITENESS: *op = Op::White; return true;
        default: return false;
    }
}

// Operations that ignore the source let BitBlt run without a valid source handle.
bool NeedsSource(Op op) { return op != Op::DstInvert && op != Op::Pattern && op != Op::Black && op != Op::White; }

void Combine(Op op, const uint32_t* s, uint32_t* d, int n, uint32_t pattern) {
    for (int i = 0; i < n; ++i) {
        uint32_t v = d[i];
        switch (op) {
            case Op::Copy: v = s[i]; break;
            case Op::Paint: v |= s[i]; break;
            case Op::And: v &= s[i]; break;
            case Op::Invert: v ^= s[i]; break;
            case Op::NotCopy: v = ~s[i]; break;
            case Op::DstInvert: v = ~v; break;
            case Op::Pattern: v = pattern; break;
            case Op::Black: v = 0; break;
            case Op::White: v = 0xFFFFFF; break;
        }
        // Inverting sets the unused top byte too: ~0x00FF0000 is 0xFF00FFFF, which must go back to
        // 0x0000FFFF.
        d[i] = v & 0xFFFFFF;
    }
}

uint32_t PatternOf(const Target& t) {
    const Brush& b = BrushOf(*t.dc);
    return RgbOf(b.color);
}

// n pixels of blue-green-red bytes as 0x00RRGGBB words: the copy of every
// repaint of the picture, so it has a loop of its own.
void PictureRowToScreenBytes(const uint8_t* from, uint32_t* to, int n) {
    for (int k = 0; k < n; ++k, from += 3) to[k] = from[0] | (from[1] << 8) | (uint32_t(from[2]) << 16);
}

#if defined(__x86_64__)
// Four pixels a shuffle. Each load takes sixteen bytes of which it uses
// twelve, so the last few pixels of a row, whose load would reach past it,
// go byte by byte.
__attribute__((target("ssse3"))) void PictureRowToScreenShuffled(const uint8_t* from, uint32_t* to, int n) {
    // An index of -1 writes a zero byte, so each three-byte pixel widens to four with its top byte
    // clear.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int k = 0;
    // Sixteen bytes reach into a sixth pixel, so six must remain although four are converted. With
    // n = 10 the loop runs at 0 and 4 and leaves two pixels.
    for (; k + 6 <= n; k += 4, from += 12) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), _mm_shuffle_epi8(bytes, spread));
    }
    PictureRowToScreenBytes(from, to + k, n - k);
}
#endif

void PictureRowToScreen(const uint8_t* from, uint32_t* to, int n) {
#if defined(__x86_64__)
    // Asked once per process. The shuffled version must not run on a processor without SSSE3,
    // where its instruction is illegal.
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) {
        PictureRowToScreenShuffled(from, to, n);
        return;
    }
#endif
    PictureRowToScreenBytes(from, to, n);
}

// Rows of `r` (device rectangle of dest) with the operation, source pixels
// from `src` at (r.left + sdx, y + sdy).
void RunRows(const Target& dest, const DeviceRect& r, const Target* src, int64_t sdx, int64_t sdy, Op op) {
    Dib& d = *dest.dib;
    int n = static_cast<int>(r.right - r.left);
    int x = static_cast<int>(r.left);
    bool sameDib = src && src->dib == dest.dib;
    // When source rows lie above their destination in the same bitmap, going upwards reads each
    // row before it is overwritten. Moving a picture down by 10 rows from the top would fill row
    // 10 first and then copy that new content to row 20.
    bool bottomUp = sameDib && sdy < 0;
    uint32_t pattern = op == Op::Pattern ? PatternOf(dest) : 0;
    // Below 8 bits a pixel has no byte address of its own, so such bitmaps take the common form.
    bool raw = src && op == Op::Copy && d.bpp >= 8 && SameLayout(d, *src->dib);
    // The picture (24 bits) onto the screen format (32 bits) is the copy of
    // every repaint; it skips the common form.
    bool pictureToScreen = src && op == Op::Copy && src->dib->bpp == 24 && IsXrgb32(d);
    // Only the common form needs the row buffers; the two direct copies write straight into the
    // destination.
    std::vector<uint32_t> srow, drow;
    if (!raw && !pictureToScreen) {
        srow.resize(n);
        drow.resize(n);
    }
    for (int64_t i = 0; i < r.bottom - r.top; ++i) {
        int y = static_cast<int>(bottomUp ? r.bottom - 1 - i : r.top + i);
        if (raw) {
            int bytes = d.bpp / 8;
            // Source and destination may overlap within one row when a bitmap is shifted sideways,
            // which memcpy would not allow.
            std::memmove(d.Row(y) + size_t(x) * bytes,
                         src->dib->Row(static_cast<int>(y + sdy)) + size_t(x + sdx) * bytes, size_t(n) * bytes);
            continue;
        }
        if (pictureToScreen) {
            PictureRowToScreen(src->dib->Row(static_cast<int>(y + sdy)) + size_t(x + sdx) * 3,
                               reinterpret_cast<uint32_t*>(d.Row(y)) + x, n);
            continue;
        }
        if (src && NeedsSource(op))
            src->dib->format->rowToRgb(*src->dib, static_cast<int>(y + sdy), static_cast<int>(x + sdx), n, srow.data());
        // Only the operations that mix in the old destination pixels pay for reading them; the
        // rest overwrite the row completely.
        if (op != Op::Copy && op != Op::NotCopy && op != Op::Pattern && op != Op::Black && op != Op::White)
            d.format->rowToRgb(d, y, x, n, drow.data());
        // The source row is already buffered, so overlap within a row does no harm here either.
        Combine(op, srow.data(), drow.data(), n, pattern);
        d.format->rowFromRgb(d, y, x, n, drow.data());
    }
}

// A negative extent reaches back from the start point: x = 10 with w = -4 covers 6 up to, but not
// including, 10.
DeviceRect Normalized(int64_t x, int64_t y, int64_t w, int64_t h) {
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return {x, y, x + w, y + h};
}

// Nearest-neighbour copy of a source rectangle onto a destination rectangle;
// `skip` leaves source pixels of that colour out (0xFFFFFFFF: none).
BOOL Stretch(HDC hdest, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, Op op, uint32_t skip) {
    auto dest = TargetOf(hdest);
    auto src = TargetOf(hsrc);
    if (!dest || !src) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // An empty rectangle counts as success, and leaving here also keeps the divisions below from
    // dividing by zero.
    if (w == 0 || h == 0 || sw == 0 || sh == 0) return TRUE;
    // Two negative extents on the same axis cancel out; only one alone mirrors the picture.
    bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
    DeviceRect dr = Normalized(int64_t(x) + dest->ox, int64_t(y) + dest->oy, w, h);
    DeviceRect sr = Normalized(int64_t(sx) + src->ox, int64_t(sy) + src->oy, sw, sh);
    int64_t dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    int64_t sWidth = sr.right - sr.left, sHeight = sr.bottom - sr.top;
    DeviceRect clip = Intersect(dr, dest->clip);
    if (clip.Empty()) return TRUE;
    const Dib& s = *src->dib;
    Dib& d = *dest->dib;
    int n = static_cast<int>(clip.right - clip.left);
    std::vector<int64_t> columns(n);
    for (int i = 0; i < n; ++i) {
        // Samples at the centre of each destination pixel: 2 source columns over 4 give 0, 0, 1,
        // 1, and 4 over 2 give 1 and 3. The distance is measured from dr.left, not from the clip,
        // so clipping does not shift the picture. The 128-bit product cannot overflow with large
        // extents.
        auto offset = static_cast<int64_t>((__int128(2 * (clip.left + i - dr.left) + 1) * sWidth) / (2 * dw));
        columns[i] = sr.left + (flipX ? sWidth - 1 - offset : offset);
    }
    std::vector<uint32_t> drow(n);
    for (int64_t y0 = clip.top; y0 < clip.bottom; ++y0) {
        auto offset = static_cast<int64_t>((__int128(2 * (y0 - dr.top) + 1) * sHeight) / (2 * dh));
        int64_t syy = sr.top + (flipY ? sHeight - 1 - offset : offset);
        // Source rows outside the bitmap leave the destination as it was; the same holds for
        // columns below.
        if (syy < 0 || syy >= s.height) continue;
        int yy = static_cast<int>(y0);
        // Read for every operation, because pixels left out below are written back with the rest
        // of the row.
        d.format->rowToRgb(d, yy, static_cast<int>(clip.left), n, drow.data());
        for (int i = 0; i < n; ++i) {
            int64_t sxx = columns[i];
            if (sxx < 0 || sxx >= s.width) continue;
            uint32_t v = s.GetRgb(static_cast<int>(sxx), static_cast<int>(syy));
            // Pixels carry a zero top byte, so 0xFFFFFFFF matches none of them.
            if (v == skip) continue;
            // The pattern can be 0, since the callers send no brush operation here.
            Combine(op, &v, &drow[i], 1, 0);
        }
        d.format->rowFromRgb(d, yy, static_cast<int>(clip.left), n, drow.data());
    }
    return TRUE;
}

}  // namespace

BOOL BitBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int srcX, int srcY, DWORD rop) {
    Op op;
    if (!OpOf(rop, &op)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto dest = TargetOf(hdest);
    if (!dest) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DeviceRect r = dest->Clipped(x, y, int64_t(x) + width, int64_t(y) + height);
    // Decided before hsrc is looked at, so its value does not matter for these operations.
    if (!NeedsSource(op)) {
        if (!r.Empty()) RunRows(*dest, r, nullptr, 0, 0, op);
        return TRUE;
    }
    auto src = TargetOf(hsrc);
    if (!src) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Source pixels come from inside the source bitmap only.
    int64_t sdx = (int64_t(srcX) + src->ox) - (int64_t(x) + dest->ox);
    // The two offsets lead from a destination pixel to its source pixel in device coordinates: x =
    // 100 and srcX = 20 with zero origins give -80.
    int64_t sdy = (int64_t(srcY) + src->oy) - (int64_t(y) + dest->oy);
    // The source bitmap's bounds, moved into destination coordinates: with sdx = -80, a bitmap 50
    // wide can supply columns 80 to 129. Pixels beyond stay untouched.
    r = Intersect(r, {-sdx, -sdy, src->dib->width - sdx, src->dib->height - sdy});
    if (!r.Empty()) RunRows(*dest, r, &*src, sdx, sdy, op);
    return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop) {
    Op op;
    if (!OpOf(rop, &op)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Equal sizes need no scaling, and BitBlt brings its direct copies and its row order for
    // overlapping areas.
    if (!NeedsSource(op) || (width == srcWidth && height == srcHeight))
        return BitBlt(dest, x, y, width, height, src, srcX, srcY, rop);
    return Stretch(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, op, 0xFFFFFFFFu);
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT transparent) {
    // Mirroring through negative extents, which StretchBlt allows, is refused here.
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Stretch(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, Op::Copy, RgbOf(transparent));
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    Op op;
    // There is no source to read from, so operations that need one are refused as well.
    if (!OpOf(rop, &op) || NeedsSource(op)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto t = TargetOf(hdc);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A null brush paints nothing and still succeeds. Only the pattern operation depends on the
    // brush.
    if (op == Op::Pattern && BrushOf(*t->dc).style == BS_NULL) return TRUE;
    DeviceRect r = Intersect(Normalized(int64_t(x) + t->ox, int64_t(y) + t->oy, width, height), t->clip);
    if (!r.Empty()) RunRows(*t, r, nullptr, 0, 0, op);
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH hbrush) {
    auto t = TargetOf(hdc);
    const Brush* brush = Find<Brush>(hbrush);
    if (!t || !rect || !brush) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (brush->style == BS_NULL) return 1;
    // The colour is encoded once into the bitmap's own pixel form, so no row conversion is needed.
    t->FillDevice(t->Clipped(rect->left, rect->top, rect->right, rect->bottom),
                  t->dib->format->encode(*t->dib, RgbOf(brush->color)));
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH hbrush) {
    auto t = TargetOf(hdc);
    const Brush* brush = Find<Brush>(hbrush);
    if (!t || !rect || !brush) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (brush->style == BS_NULL || rect->left >= rect->right || rect->top >= rect->bottom) return 1;
    uint32_t native = t->dib->format->encode(*t->dib, RgbOf(brush->color));
    // Widened to 64 bits so that the one-pixel steps below cannot overflow at the limits of the
    // coordinates.
    int64_t l = rect->left, tp = rect->top, r = rect->right, b = rect->bottom;
    t->FillDevice(t->Clipped(l, tp, r, tp + 1), native);
    t->FillDevice(t->Clipped(l, b - 1, r, b), native);
    // The side bars leave out the corners, which the top and bottom bars have drawn: for 0, 0, 10,
    // 5 they cover rows 1 to 3 at columns 0 and 9.
    t->FillDevice(t->Clipped(l, tp + 1, l + 1, b - 1), native);
    t->FillDevice(t->Clipped(r - 1, tp + 1, r, b - 1), native);
    return 1;
}
