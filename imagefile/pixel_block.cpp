/*
 * Makes device-independent bitmaps, blank or filled from a pixel block, and checks whether a block
 * holds 24-bit rows. The factories describe the bitmap through PictureBitmapHeader and let
 * CreateDIBSection allocate the pixels. CreateBlankBitmap builds on CreatePictureBitmap, while
 * CreateBitmapFromBlock keeps the block's own depth. The caller owns the returned handle and frees
 * it with DeleteObject.
 */
#include "imagefile/pixel_block.h"

#include <cstring>

namespace {

constexpr LONG kPixelsPerMetre = 2835;

// Rounds a row up to whole 32-bit units: width 5 needs 120 bits, (120 + 31) / 32 gives 4 units, so
// 16 bytes.
int64_t RowBytes24(int64_t width) { return ((24 * width + 31) / 32) * 4; }

}  // namespace

BITMAPINFO PictureBitmapHeader(int width, int height, WORD bitsPerPixel) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitsPerPixel;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = 0;
    info.bmiHeader.biXPelsPerMeter = kPixelsPerMetre;
    info.bmiHeader.biYPelsPerMeter = kPixelsPerMetre;
    return info;
}

HBITMAP CreatePictureBitmap(int width, int height, uint8_t** pixels) {
    if (width <= 0 || height <= 0) return nullptr;
    BITMAPINFO info = PictureBitmapHeader(width, height, 24);
    void* storage = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &storage, nullptr, 0);
    if (!bitmap || !storage) {
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    if (pixels) *pixels = static_cast<uint8_t*>(storage);
    return bitmap;
}

HBITMAP CreateBlankBitmap(int width, int height) {
    uint8_t* pixels = nullptr;
    HBITMAP bitmap = CreatePictureBitmap(width, height, &pixels);
    if (bitmap) std::memset(pixels, 255, static_cast<size_t>(RowBytes24(width)) * static_cast<size_t>(height));
    return bitmap;
}

HBITMAP CreateBitmapFromBlock(const PixelBlock& block) {
    if (!block.bits || block.width <= 0 || block.height <= 0 || block.bytesPerRow <= 0) return nullptr;
    BITMAPINFO info = PictureBitmapHeader(block.width, block.height, block.bitsPerPixel);
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap || !pixels) {
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    // The system sets the new bitmap's row length, so it is asked for here; where the block's rows
    // are shorter, the rest of each target row keeps its initial zeros.
    BITMAP facts = {};
    GetObjectW(bitmap, sizeof facts, &facts);
    // Copy row by row so that a block whose rows are laid out differently
    // from the new bitmap's never reads or writes past either.
    const size_t rowBytes =
        static_cast<size_t>(block.bytesPerRow < facts.bmWidthBytes ? block.bytesPerRow : facts.bmWidthBytes);
    auto* target = static_cast<uint8_t*>(pixels);
    for (int row = 0; row < block.height; ++row) {
        std::memcpy(target + static_cast<size_t>(row) * facts.bmWidthBytes,
                    block.bits + static_cast<size_t>(row) * block.bytesPerRow, rowBytes);
    }
    return bitmap;
}

bool HoldsRgbRows(const PixelBlock& block) {
    // Three bytes per pixel are enough to pass, as row padding is not demanded; the product is
    // taken in 64 bits so a large width cannot overflow it.
    return block.bits != nullptr && block.bitsPerPixel == 24 && block.width > 0 && block.height > 0 &&
           block.bytesPerRow >= static_cast<int64_t>(block.width) * 3;
}
