/*
 * Keeps a picture bitmap selected into a memory context, so that GDI calls on that context draw
 * into the picture. BindToDevice makes the context, AttachBitmap and ExchangeBitmap change the
 * bitmap in it, and the drawing methods do nothing while there is no context. savedBitmap is the
 * context's own initial bitmap; it takes the picture's place before the picture is handed out or
 * the context deleted, because GDI does not delete a bitmap that is still selected. CopyRegion and
 * CSurfaceRows turn the pixels into memory blocks.
 */
#include "editor/image_surface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The initial bitmap of a fresh context, learnt by selecting something else
// into it and taking back what the selection hands out.
HBITMAP LearnInitialBitmap(HDC memoryDC, int width, int height) {
    HBITMAP probe = CreateCompatibleBitmap(memoryDC, width > 0 ? width : 1, height > 0 ? height : 1);
    HBITMAP initial = static_cast<HBITMAP>(SelectObject(memoryDC, probe));
    // The initial bitmap goes back in first, since the probe cannot be deleted while it is
    // selected.
    SelectObject(memoryDC, initial);
    DeleteObject(probe);
    return initial;
}

}  // namespace

CImageSurface::CImageSurface()
    : memoryDC(nullptr),
      savedBitmap(nullptr),
      bitmap(nullptr),
      width(0),
      height(0),
      penX(0),
      penY(0),
      penWidth(1),
      penColor(0) {}

CImageSurface::~CImageSurface() {
    if (memoryDC) {
        SelectObject(memoryDC, savedBitmap);
        DeleteDC(memoryDC);
    }
    if (bitmap) DeleteObject(bitmap);
}

void CImageSurface::BindToDevice(HDC dc, int newWidth, int newHeight) {
    if (!memoryDC) {
        memoryDC = CreateCompatibleDC(dc);
        if (!memoryDC) return;
        savedBitmap = LearnInitialBitmap(memoryDC, newWidth, newHeight);
        if (bitmap) {
            // A bitmap attached before there was a context: put it in now
            // and keep its own size.
            SelectObject(memoryDC, bitmap);
            return;
        }
        // Only the size is noted; no bitmap is made, so the context keeps its initial one until
        // AttachBitmap.
        width = newWidth;
        height = newHeight;
        return;
    }
    // Taking the picture out of the old context frees it for the new one, as a bitmap can be
    // selected into only one context at a time.
    HBITMAP current = static_cast<HBITMAP>(SelectObject(memoryDC, savedBitmap));
    DeleteDC(memoryDC);
    memoryDC = CreateCompatibleDC(dc);
    // The picture and its size survive this failure, and the next call takes the first-call path,
    // which selects the bitmap again.
    if (!memoryDC) {
        savedBitmap = nullptr;
        return;
    }
    if (bitmap && current == bitmap) {
        savedBitmap = static_cast<HBITMAP>(SelectObject(memoryDC, bitmap));
    } else {
        // The old context's own bitmap went with it; the new context has its own.
        savedBitmap = LearnInitialBitmap(memoryDC, width, height);
    }
}

void CImageSurface::AttachBitmap(HBITMAP newBitmap) {
    if (!newBitmap) {
        if (memoryDC) SelectObject(memoryDC, savedBitmap);
        if (bitmap) DeleteObject(bitmap);
        bitmap = nullptr;
        width = 0;
        height = 0;
        return;
    }
    // Going on with the same handle would get it back from SelectObject and delete the picture
    // just attached.
    if (newBitmap == bitmap) return;
    HBITMAP previous = bitmap;
    bitmap = newBitmap;
    BITMAP facts = {};
    GetObjectW(bitmap, sizeof facts, &facts);
    width = facts.bmWidth;
    height = facts.bmHeight < 0 ? -facts.bmHeight : facts.bmHeight;
    if (memoryDC) {
        HBITMAP handedBack = static_cast<HBITMAP>(SelectObject(memoryDC, bitmap));
        // The context hands back either its initial bitmap, which must survive, or the old
        // picture, which is deleted here. The next test covers an old picture that was not
        // selected and avoids deleting one handle twice.
        if (handedBack && handedBack != savedBitmap) DeleteObject(handedBack);
        if (previous && previous != handedBack) DeleteObject(previous);
    } else if (previous) {
        DeleteObject(previous);
    }
}

HBITMAP CImageSurface::ExchangeBitmap(HBITMAP newBitmap) {
    HBITMAP previous = bitmap;
    if (memoryDC && previous) SelectObject(memoryDC, savedBitmap);
    // With the field cleared and the bitmap deselected, AttachBitmap finds no old picture to
    // delete, so previous reaches the caller intact.
    bitmap = nullptr;
    width = 0;
    height = 0;
    if (newBitmap) AttachBitmap(newBitmap);
    return previous;
}

void CImageSurface::BlitTo(HDC dc, const RECT& destRect, int srcX, int srcY) {
    if (!memoryDC) return;
    // A rectangle around a stroke of a stored pen width of 2^31 spans more
    // than an int; the copy is clipped to both bitmaps whatever its size.
    auto span = [](LONG from, LONG to) {
        // The difference is taken in 64 bits and then clamped: from -10 to 2147483647 is
        // 2147483657, which becomes 2147483647.
        return static_cast<int>(std::clamp<int64_t>(int64_t{to} - from, INT32_MIN, INT32_MAX));
    };
    BitBlt(dc, destRect.left, destRect.top, span(destRect.left, destRect.right), span(destRect.top, destRect.bottom),
           memoryDC, srcX, srcY, SRCCOPY);
}

void CImageSurface::FillRect(int x, int y, int w, int h, COLORREF color) {
    if (!memoryDC) return;
    HBRUSH brush = CreateSolidBrush(color);
    // The right and bottom edges are exclusive: x 10 and w 5 fill columns 10 to 14.
    RECT rect = {x, y, x + w, y + h};
    ::FillRect(memoryDC, &rect, brush);
    DeleteObject(brush);
}

void CImageSurface::LineTo(int x, int y) {
    if (!memoryDC) return;
    HPEN pen = CreatePen(PS_SOLID, penWidth, penColor);
    HGDIOBJ previous = SelectObject(memoryDC, pen);
    // Polyline ignores the context's current position, so the start comes from penX and penY.
    POINT points[2] = {{penX, penY}, {x, y}};
    Polyline(memoryDC, points, 2);
    SelectObject(memoryDC, previous);
    DeleteObject(pen);
    penX = x;
    penY = y;
}

void CImageSurface::MoveTo(int x, int y) {
    if (!memoryDC) return;
    penX = x;
    penY = y;
    LineTo(x, y);
}

// Failures return 1 as well; out.bits tells whether pixels came back, so callers pass in an empty
// block.
int CImageSurface::CopyRegion(PixelBlock& out, int x, int y, int w, int h) {
    if (!memoryDC) return 1;
    HDC copyDC = CreateCompatibleDC(memoryDC);
    if (!copyDC) return 1;
    BITMAPINFO info = PictureBitmapHeader(w, h, 24);
    void* pixels = nullptr;
    HBITMAP copy = CreateDIBSection(copyDC, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!copy) {
        DeleteDC(copyDC);
        return 1;
    }
    HGDIOBJ previous = SelectObject(copyDC, copy);
    BitBlt(copyDC, 0, 0, w, h, memoryDC, x, y, SRCCOPY);
    SelectObject(copyDC, previous);

    DIBSECTION facts = {};
    GetObjectW(copy, sizeof facts, &facts);
    out.width = facts.dsBm.bmWidth;
    out.height = facts.dsBm.bmHeight;
    out.bytesPerRow = facts.dsBm.bmWidthBytes;
    out.bitsPerPixel = facts.dsBm.bmBitsPixel;
    // Rows include their padding to four bytes: 5 pixels take 15 bytes, stored as 16.
    const size_t size = static_cast<size_t>(out.bytesPerRow) * static_cast<size_t>(out.height);
    out.storage.reset(new (std::nothrow) uint8_t[size]);
    out.bits = out.storage.get();
    if (out.bits && facts.dsBm.bmBits) std::memcpy(out.bits, facts.dsBm.bmBits, size);

    DeleteObject(copy);
    DeleteDC(copyDC);
    return 1;
}

int CImageSurface::DrawSurface(const CImageSurface& src, int x, int y) {
    if (memoryDC && src.memoryDC) BitBlt(memoryDC, x, y, src.width, src.height, src.memoryDC, 0, 0, SRCCOPY);
    return 1;
}

CSurfaceRows::CSurfaceRows(CImageSurface& surface) : block() {
    DIBSECTION facts = {};
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns a
    // smaller size, and the copy is used.
    bool own = surface.bitmap && GetObjectW(surface.bitmap, sizeof facts, &facts) == sizeof facts &&
               facts.dsBm.bmBitsPixel == 24 && facts.dsBmih.biHeight > 0 && facts.dsBm.bmBits;
    if (!own) {
        surface.CopyRegion(block, 0, 0, surface.width, surface.height);
        return;
    }
    block.width = facts.dsBm.bmWidth;
    block.height = facts.dsBm.bmHeight;
    block.bytesPerRow = facts.dsBm.bmWidthBytes;
    block.bitsPerPixel = 24;
    // The block borrows the surface's memory here and its storage stays empty, so the bitmap must
    // outlive it.
    block.bits = static_cast<uint8_t*>(facts.dsBm.bmBits);
    // Padding is no part of the picture; a written file holds zeros there,
    // as a copy would.
    const size_t used = static_cast<size_t>(block.width) * 3;
    // A width of 5 uses 15 of 16 bytes, leaving 1 to clear; a width of 4 uses all 12.
    const size_t padding = static_cast<size_t>(block.bytesPerRow) - used;
    if (padding > 0) {
        for (int row = 0; row < block.height; ++row)
            std::memset(block.bits + static_cast<size_t>(row) * block.bytesPerRow + used, 0, padding);
    }
}
