// A picture held as a device-independent bitmap selected into an off-screen
// drawing context, with the state of its drawing pen.
#pragma once

#include <cstdint>

#include "imagefile/pixel_block.h"
#include "platform/windows.h"

class CImageSurface {
public:
    CImageSurface();
    virtual ~CImageSurface();
    CImageSurface(const CImageSurface&) = delete;
    CImageSurface& operator=(const CImageSurface&) = delete;

    // Makes (or remakes) the off-screen context compatible with dc; the
    // pixels held are kept. On the first call width and height become the
    // surface's size.
    void BindToDevice(HDC dc, int width, int height);
    // Takes ownership of bitmap (destroying the one held); null detaches.
    void AttachBitmap(HBITMAP bitmap);
    // Takes ownership of bitmap (null: none) and hands the one held back to
    // the caller, who then owns it.
    HBITMAP ExchangeBitmap(HBITMAP bitmap);
    void BlitTo(HDC dc, const RECT& destRect, int srcX, int srcY);
    void FillRect(int x, int y, int w, int h, COLORREF color);
    // One segment from the pen point to (x, y) with a pen made from
    // penWidth and penColor; the pen point moves to (x, y).
    void LineTo(int x, int y);
    // Sets the pen point and marks it with the zero-length segment.
    void MoveTo(int x, int y);
    // A 24-bit copy of the w x h region at (x, y); what lies outside the
    // bitmap comes back as zero bytes. Returns 1.
    int CopyRegion(PixelBlock& out, int x, int y, int w, int h);
    // Copies all of src onto this surface with its top-left corner at (x, y).
    int DrawSurface(const CImageSurface& src, int x, int y);

    HDC memoryDC;
    HBITMAP savedBitmap;
    HBITMAP bitmap;
    int32_t width;
    int32_t height;
    int32_t penX;
    int32_t penY;
    int32_t penWidth;
    COLORREF penColor;
};

// The whole of a surface as a block for the file writers: the surface's own
// rows when they already have a block's form (24 bits, bottom row first),
// with their padding cleared so they can be written as they stand; a copy
// otherwise. The surface must not change while the block is in use.
class CSurfaceRows {
public:
    explicit CSurfaceRows(CImageSurface& surface);
    CSurfaceRows(const CSurfaceRows&) = delete;
    CSurfaceRows& operator=(const CSurfaceRows&) = delete;

    // bits is null when the surface holds no picture or the copy failed.
    PixelBlock block;
};
