// What a picture file may make a reader do, shared by the program's readers
// and the shell's thumbnail picker, so that a file the program refuses is
// never decoded at full cost just to draw its thumbnail. Each limit is far
// beyond any real picture and keeps a few hostile bytes from claiming
// gigabytes or minutes; platform/jpeg_bounds.h adds those of a JPEG decode.
#pragma once

#include <cstdint>

// The largest picture, counted as its 24-bit rows (each padded to four
// bytes) whatever the file's own depth: the program works on every picture
// at 24 bits, so a picture past this could be opened but not edited or
// saved. About 178 million pixels.
inline constexpr int64_t kMaxPictureBytes = int64_t{512} << 20;

// Whether a picture of this size is within kMaxPictureBytes.
inline bool PictureWithinLimit(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    int64_t rowBytes = (width * 3 + 3) / 4 * 4;
    // Divided, not multiplied: the product for a hostile header does not
    // fit in 64 bits.
    return rowBytes <= kMaxPictureBytes / height;
}
