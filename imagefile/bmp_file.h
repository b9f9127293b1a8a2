// Windows bitmap files: reading any form the platform's bitmap creation
// accepts, writing uncompressed bottom-up files from a 24-bit block, and the
// 24-bit picture made from packed RGB rows that the JPEG reader delivers.
#pragma once

#include <cstdint>

#include "imagefile/picture_source.h"
#include "imagefile/pixel_block.h"
#include "platform/windows.h"

// A new bitmap in the file's own form (bits per pixel, colour table), or
// null for anything that is not a bitmap file the platform can hold. Pixel
// data shorter than the header promises leaves the rest zero.
HBITMAP ReadBmpPicture(CPictureSource& source);
HBITMAP ReadBmpFile(LPCWSTR path);

// Writes the block as a 24-bit BMP with a 40-byte info header. 1 when every
// byte reached the store and the file took the path's place; 0 otherwise,
// with any file already at the path left as it was.
int WriteBmpFile(const PixelBlock& block, LPCWSTR path);

// A new 24-bit bitmap from height rows of width pixels, red-green-blue, top
// row first, rows 3 x width bytes apart; null when it cannot be made.
HBITMAP BitmapFromRgbRows(const uint8_t* rgb, int width, int height);
