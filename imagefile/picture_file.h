// Pictures in and out whatever their format: the reader is chosen by what
// the bytes hold (BMP, PNG, GIF, JPEG), the writer by the name's extension.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imagefile/picture_source.h"
#include "imagefile/pixel_block.h"
#include "platform/windows.h"

// A new bitmap of the picture the file holds, or null for a file that is
// not a picture of a known format within the picture limit; typeOut, when
// given, receives the format's image type. After null the last error says
// why: ERROR_BAD_FORMAT for bytes of no known format, ERROR_FILE_TOO_LARGE
// for a picture past the limit, ERROR_READ_FAULT for the rest.
HBITMAP ReadPictureFile(LPCWSTR path, int* typeOut);
// The same for a file's bytes held in memory.
HBITMAP ReadPictureBytes(const uint8_t* bytes, size_t size, int* typeOut);

// Writes the block as the image type the path's extension names (BMP for a
// name that names none). 1 and the type written through typeOut, or 0 with
// any file already at the path left as it was.
int WritePictureFile(const PixelBlock& block, LPCWSTR path, int* typeOut);

// Hands a format's encoder the stream of a fresh file beside the path, which
// takes the path's place when the encoder succeeds and every byte reached
// the store: 1; 0 otherwise (a block without 24-bit rows among it), with any
// file already at the path left as it was.
int WriteRgbRowsWith(const PixelBlock& block, LPCWSTR path, bool (*encode)(const PixelBlock& block, FILE* stream));

// Opens the file and hands it to one format's reader.
HBITMAP ReadPictureFileWith(LPCWSTR path, HBITMAP (*read)(CPictureSource& source));
