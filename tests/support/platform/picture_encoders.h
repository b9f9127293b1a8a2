// PNG and GIF files of every form the readers must take, made by libpng and
// giflib themselves, and JPEG files made by the JPEG library.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace testing_support {

using Bytes = std::vector<uint8_t>;

// A sample of channel c of pixel (x, y), at the file's depth.
using SampleFunction = std::function<uint16_t(int x, int y, int channel)>;

struct PngForm {
    int colorType;  // PNG_COLOR_TYPE_*
    int bitDepth;
    bool interlaced = false;
    // The tRNS chunk: a transparent grey or red-green-blue value, or for a
    // palette the alpha of each entry; none when empty.
    std::vector<uint16_t> transparent;
    // Palette entries as 0xRRGGBB.
    std::vector<uint32_t> palette;
    // The gAMA chunk's gamma of the file; none when 0.
    double gamma = 0;
};

Bytes EncodePng(int width, int height, const PngForm& form, const SampleFunction& sample);

// A frame of a GIF: its place on the screen, its pixels as palette indices,
// its own map when it has one, a transparent index (-1 for none).
struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::function<int(int x, int y)> index;
    std::vector<uint32_t> localMap;
    int transparent = -1;
    bool interlaced = false;
};

// A GIF89a (GIF87a when no frame has a transparent index) with the global
// map, empty for none.
Bytes EncodeGif(int screenWidth, int screenHeight, const std::vector<uint32_t>& globalMap,
                const std::vector<GifFrame>& frames);

// The quality the JPEG library's defaults name.
inline constexpr int kDefaultJpegQuality = 75;

// A colour JPEG of the pixels (0xRRGGBB) at the quality, baseline or
// progressive.
Bytes EncodeJpeg(int width, int height, const std::function<uint32_t(int x, int y)>& pixel,
                 int quality = kDefaultJpegQuality, bool progressive = false);

}  // namespace testing_support
