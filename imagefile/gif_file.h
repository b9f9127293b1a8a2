// GIF files through giflib: the first frame of a file read into a 24-bit
// picture bitmap, and a 24-bit pixel block written as one frame, exactly
// when it holds at most 256 colours and otherwise reduced to a palette of
// 256 by libimagequant, with dithering.
#pragma once

#include "imagefile/picture_source.h"
#include "imagefile/pixel_block.h"
#include "platform/windows.h"

// A new 24-bit bitmap of the file's logical screen (grown to hold its first
// frame), or null for anything that is not a GIF file with a frame within
// the picture limit. The frame's transparent colour and the screen outside
// the frame are white. A frame cut short keeps the rows it has.
HBITMAP ReadGifPicture(CPictureSource& source);

// 1 when the whole file was written and took the path's place; 0 otherwise
// (a side past GIF's 65535 among it), with any file already at the path
// left as it was.
int WriteGifFile(const PixelBlock& block, LPCWSTR path);
