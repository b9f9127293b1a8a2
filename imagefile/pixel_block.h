// Pixels between the editor and the file formats: a copied block of 24-bit
// pixels, and the bitmap factories that the clipboard and the file readers
// and writers share.
#pragma once

#include <cstdint>

#include "platform/windows.h"

// A copied block of 24-bit pixels: rows bottom first, blue-green-red, each
// row padded to four bytes. `bits` comes from malloc; whoever asked for the
// copy frees it with free(). Clear the block to zero before asking for a
// copy: a block whose `bits` is still null holds nothing.
struct PixelBlock {
    int32_t width;
    int32_t height;
    int32_t bytesPerRow;
    uint16_t bitsPerPixel;
    uint8_t* bits;
};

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
