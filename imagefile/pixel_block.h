// Pixels between the editor and the file formats: a copied block of 24-bit
// pixels, and the bitmap factories that the clipboard and the file readers
// and writers share.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/windows.h"

// A block of 24-bit pixels: rows bottom first, blue-green-red, each row
// padded to four bytes. A copy holds its rows in `storage`, which `bits`
// points into, and frees them with the block; a block that shows rows held
// elsewhere leaves `storage` empty and must not outlive them. A block whose
// `bits` is null holds nothing.
struct PixelBlock {
    int32_t width;
    int32_t height;
    int32_t bytesPerRow;
    uint16_t bitsPerPixel;
    uint8_t* bits;
    std::unique_ptr<uint8_t[]> storage = nullptr;
};

// Whether the block holds 24-bit rows, as every writer but BMP's takes them.
bool HoldsRgbRows(const PixelBlock& block);

// The header of a bottom-up, uncompressed picture bitmap at the program's
// resolution.
BITMAPINFO PictureBitmapHeader(int width, int height, WORD bitsPerPixel);

// A new 24-bit bitmap, bottom-up, whose storage arrives zeroed (black), for
// a reader that writes every pixel; pixels receives the storage. Null when
// the platform refuses it.
HBITMAP CreatePictureBitmap(int width, int height, uint8_t** pixels);
// A new white 24-bit bitmap; null when the platform refuses it.
HBITMAP CreateBlankBitmap(int width, int height);
// A new bitmap holding a copy of the block's pixels; null when refused.
HBITMAP CreateBitmapFromBlock(const PixelBlock& block);
