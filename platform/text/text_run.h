// One line of text: where each character goes and how it is drawn into a
// context's target.
#pragma once

#include <string_view>
#include <vector>

#include "gdi/dc.h"
#include "text/font_cache.h"

namespace platform::text {

// x of each character from the start of the run, and the run's width. Tabs
// advance to the next multiple of `tabWidth` (0: a tab is a space). `dx`, when
// given, replaces the font's advances.
struct RunLayout {
    std::vector<int> x;
    int width = 0;
};
RunLayout LayOut(FontInstance& font, std::u16string_view text, int tabWidth, const int* dx = nullptr);
// The pen position after character i of `text`, the pen standing at `pen`
// before it (positions from the start of the run).
int AdvancePast(FontInstance& font, std::u16string_view text, size_t i, int pen, int tabWidth);

// Draws the run with the top of its cell at device (x, y), glyphs blended in
// `color`, nothing outside `clip`; `underline` is the index of a character to
// underline, or -1.
void DrawRun(const gdi::Target& target, FontInstance& font, int64_t x, int64_t y, std::u16string_view text,
             const RunLayout& layout, COLORREF color, const gdi::DeviceRect& clip, int underline);

FontInstance& FontOfDc(const gdi::Dc& dc);

}  // namespace platform::text
