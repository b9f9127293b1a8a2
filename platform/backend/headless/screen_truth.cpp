/*
 * Keeps a copy of the last screen given to Shown and, in Check, paints the screen again and counts
 * the pixels that differ. An empty string stands for agreement. On a mismatch the two pictures and
 * a map of their differences go into one sheet, which WritePng saves, and the text returned names
 * that file or the reason it could not be saved.
 */
#include "backend/headless/screen_truth.h"

#include <unistd.h>

#include <algorithm>

#include "platform/internal/windowing.h"

namespace platform {

namespace {

constexpr int kGap = 4;  // between the panels of the PNG
constexpr uint32_t kGapColour = 0x00808080;
// Faded keeps each channel at 192 or more, so pure red, with no green or blue, never looks like an
// agreeing pixel.
constexpr uint32_t kDifferent = 0x00FF0000;

// A shown pixel, faded, where the screens agree: the differences stand out.
uint32_t Faded(uint32_t p) {
    // Maps 0 to 192 and 255 to 255, so the result fits one byte and cannot spill into the next
    // channel when shifted.
    auto fade = [](uint32_t c) { return 192 + (c & 0xFF) / 4; };
    return fade(p >> 16) << 16 | fade(p >> 8) << 8 | fade(p);
}

}  // namespace

void ScreenTruth::Shown(const ScreenImage& screen) {
    width_ = screen.width;
    height_ = screen.height;
    shown_.assign(screen.pixels.begin(), screen.pixels.end());
}

std::string ScreenTruth::Check(std::string_view label) {
    // Before the first Shown there is nothing to compare, which counts as agreement.
    if (shown_.empty()) return {};
    const ScreenImage painted = user::RepaintScreenFromNothing();
    // Must come before the loops, which use one index for both pictures.
    if (painted.width != width_ || painted.height != height_ || painted.pixels.size() != shown_.size())
        return "the screen painted again from nothing has another size";
    size_t differing = 0;
    for (size_t i = 0; i < shown_.size(); ++i) differing += shown_[i] != painted.pixels[i] ? 1 : 0;
    if (differing == 0) return {};

    const int w = width_, h = height_;
    // For a screen 240 wide the sheet is 728 wide, with panels starting at 0, 244 and 488.
    const int sheetWidth = 3 * w + 2 * kGap;
    std::vector<uint32_t> sheet(static_cast<size_t>(sheetWidth) * static_cast<size_t>(h), kGapColour);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
            uint32_t* row = sheet.data() + static_cast<size_t>(y) * static_cast<size_t>(sheetWidth);
            row[x] = shown_[i];
            row[w + kGap + x] = painted.pixels[i];
            row[2 * (w + kGap) + x] = shown_[i] == painted.pixels[i] ? Faded(shown_[i]) : kDifferent;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // The process id keeps parallel runs apart; the same label used again in one process gives the
    // same file name.
    std::string name = "screen-truth-" + std::to_string(getpid()) + "-" + std::string(label) + ".png";
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '/' || c == ':'; }, '_');
    const std::filesystem::path file = folder_ / name;
    std::string why;
    const bool saved = WritePng(file, ScreenImage{sheetWidth, h, sheet}, &why);
    return std::to_string(differing) + " pixels differ from the screen painted again from nothing" +
           (saved ? " (shown | repainted | where they differ: " + file.string() + ")" : " (no PNG: " + why + ")");
}

}  // namespace platform
