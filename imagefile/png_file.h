// PNG files through libpng: every colour type and depth, interlaced or not,
// read into a 24-bit picture bitmap; a 24-bit pixel block written as a
// lossless 24-bit RGB file.
#pragma once

#include "imagefile/picture_source.h"
#include "imagefile/pixel_block.h"
#include "platform/windows.h"

// A new 24-bit bitmap, or null for anything that is not a whole PNG file
// within the picture limit. Transparency is laid over white; 16-bit samples
// are scaled to 8 bits.
HBITMAP ReadPngPicture(CPictureSource& source);

// 1 when the whole file was written and took the path's place; 0 otherwise,
// with any file already at the path left as it was.
int WritePngFile(const PixelBlock& block, LPCWSTR path);
