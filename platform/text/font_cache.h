// Faces found through fontconfig and opened with FreeType, one instance per
// face and pixel size, each with its rendered glyphs. The cache lives until
// the device shuts down.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gdi.h"

namespace platform::text {

struct Glyph {
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    int width = 0;
    int rows = 0;
    int advance = 0;                // whole pixels
    std::vector<uint8_t> coverage;  // rows x width, 0..255
};

class FontInstance {
public:
    virtual ~FontInstance() = default;
    virtual const Glyph& GlyphOf(char32_t ch) = 0;

    int ascent = 0;
    int descent = 0;
    int height = 0;  // ascent + descent: the cell
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int underlineOffset = 1;  // rows below the baseline
    int underlineThickness = 1;
};

// The instance for a logical font; never null (a face is always found, or a
// box-drawing fallback stands in when no face is installed at all).
FontInstance& Resolve(const LOGFONTW& font);

}  // namespace platform::text
