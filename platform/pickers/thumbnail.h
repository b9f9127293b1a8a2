// Small pictures of BMP, JPEG, PNG and GIF files for the picker's grid.
#pragma once

#include <string>

#include "platform/gdi.h"

namespace platform::pickers {

// A 24-bit bitmap at most `width` x `height` pixels showing the picture at
// `devicePath` with its proportions kept; NULL when the file cannot be read
// as a picture. The caller deletes the bitmap.
HBITMAP MakeThumbnail(const std::u16string& devicePath, int width, int height);

bool IsPictureName(std::u16string_view name);

}  // namespace platform::pickers
