// JPEG files through the system's JPEG library: decoding into a 24-bit
// picture bitmap (colour, greyscale and CMYK files alike) and encoding a
// 24-bit pixel block at the library's default quality.
//
// The library's fatal errors come back to the reader or writer through one
// process-wide jump point, so only one JPEG operation runs at a time.
#pragma once

#include "imagefile/byte_buffer.h"
#include "imagefile/picture_source.h"
#include "imagefile/pixel_block.h"
#include "platform/windows.h"

struct jpeg_common_struct;

// A new 24-bit bitmap, or null for anything the library cannot decode. A
// file cut short loads with the missing part filled in by the library.
HBITMAP ReadJpegPicture(CPictureSource& source);
HBITMAP ReadJpegFile(LPCWSTR path);

// 1 when the whole file was written and took the path's place; 0 otherwise,
// with any file already at the path left as it was.
int WriteJpegFile(const PixelBlock& block, LPCWSTR path);

// Appends the block's pixels as packed red-green-blue rows, top row first.
// 1, or 0 when the buffer cannot hold them (nothing appended).
int AppendRgbRows(const PixelBlock& block, CByteBuffer& buffer);

// The library's fatal-error routine: reports the message on the standard
// error stream, destroys the library object and returns to the jump point.
[[noreturn]] void JpegErrorExit(jpeg_common_struct* info);
