// Pictures as files on the host, for the tests that run the program on them
// and read back what it wrote: 24-bit BMP files (fixtures, the program's own
// writer, the script's "picture" command) and PNG files (screenshots, the
// contact sheet), all read into one plain image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace testing_support {

// Pixels as 0xRRGGBB, rows top first. Width 0 when a file could not be read.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// The colour of a picture pixel as 0xRRGGBB, from its column and row.
using PixelFunction = std::function<uint32_t(int x, int y)>;

Image Filled(int width, int height, uint32_t rgb);
// The part of an image at (left, top) of the given size.
Image Crop(const Image& from, int left, int top, int width, int height);
// How many pixels differ; -1 when the sizes do not agree.
int DifferentPixels(const Image& a, const Image& b);

using Bytes = std::vector<uint8_t>;
Bytes ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const Bytes& bytes);

// A 24-bit bottom-up BMP with a 40-byte info header.
void WriteBmp(const std::filesystem::path& file, int width, int height, const PixelFunction& pixel);
void WriteBmp(const std::filesystem::path& file, const Image& image);
// A bottom-up 24-bit BMP; an empty Image when the file is not one.
Image ReadBmp(const std::filesystem::path& file);

// A PNG of any kind, as RGB; an empty Image when it cannot be read.
Image ReadPng(const std::filesystem::path& file);
// An RGB PNG; false when it cannot be written.
bool WritePng(const std::filesystem::path& file, const Image& image);

}  // namespace testing_support
