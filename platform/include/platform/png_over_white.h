// How a PNG of any form becomes 8-bit blue-green-red rows, shared by the
// program's reader and the picker's thumbnails so that a thumbnail shows
// what Open shows.
#pragma once

#include <png.h>

// Palettes and small depths expanded, grey made colour, 16 bits scaled,
// and any transparency, from an alpha channel or a transparent colour,
// laid over white. The file's gamma is taken for the screen's, so the
// samples stand as the file holds them and a blend is made on them, as a
// browser makes it, whatever gAMA chunk the file has. Called after
// png_read_info.
inline void AskPngForBgrOverWhite(png_structp png, png_infop info) {
    static const png_color_16 white = {0, 255, 255, 255, 255};
    png_set_gamma(png, 1.0, 1.0);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_byte type = png_get_color_type(png, info);
    if ((type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    png_set_bgr(png);
}
