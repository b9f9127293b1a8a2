// PNG and GIF files of every form the readers must take, made by libpng and
// giflib themselves, and the one decoder of the tests that shares nothing
// with the program: Pillow, which reads back what the program wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/picture_files.h"

namespace testing_support {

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

// The picture as Pillow reads it, and the format it names ("PNG", "GIF",
// "BMP", "JPEG"); an empty Image when Pillow cannot read it.
Image ReadWithPillow(const std::filesystem::path& file, std::string* format);

}  // namespace testing_support
