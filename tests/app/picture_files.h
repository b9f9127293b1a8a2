// Pictures as the program's runs leave them on disk: 24-bit BMP files (the
// program's own writer and the script's "picture" command) and PNG
// screenshots, read into plain pixels; small BMP fixtures; and what a piece
// of drawing code puts on a white surface, to compare with a screenshot.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/windows.h"
#include "support/picture_files.h"

namespace app_test {

// Pixels as 0xRRGGBB, row by row from the top.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A bottom-up 24-bit BMP; empty Pixels when the file is not one.
inline Pixels ReadBmp(const std::filesystem::path& file) {
    std::vector<uint8_t> b = ReadBytes(file);
    Pixels p;
    auto read32 = [&](size_t at) { return int(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)); };
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || b[28] != 24) return p;
    int width = read32(18), height = read32(22), offset = read32(10);
    if (width <= 0 || height <= 0) return p;
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    if (b.size() < offset + stride * height) return p;
    p.width = width;
    p.height = height;
    p.rgb.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &b[offset + (height - 1 - y) * stride];
        for (int x = 0; x < width; ++x) p.rgb[y * width + x] = (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
    }
    return p;
}

// A 24-bit bottom-up BMP of the given pixels.
inline void WriteBmp(const std::filesystem::path& file, const Pixels& p) {
    testing_support::WriteBmp(file, p.width, p.height, [&p](int x, int y) { return p.At(x, y); });
}

inline Pixels Filled(int width, int height, uint32_t rgb) {
    return Pixels{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, rgb)};
}

// A screenshot; empty Pixels when it cannot be read.
inline Pixels ReadPng(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Pixels p;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return p;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.rgb.resize(static_cast<size_t>(p.width) * p.height);
    for (size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] = (bytes[3 * i] << 16) | (bytes[3 * i + 1] << 8) | bytes[3 * i + 2];
    return p;
}

// The part of a picture at (left, top) of the given size.
inline Pixels Crop(const Pixels& from, int left, int top, int width, int height) {
    Pixels p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.rgb.push_back(from.At(left + x, top + y));
    return p;
}

// How many pixels differ; the sizes must agree.
inline int DifferentPixels(const Pixels& a, const Pixels& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i];
    return n;
}

// What `draw` puts on a white 24-bit surface of the given size; needs a device.
inline Pixels Drawn(int width, int height, const std::function<void(HDC, const RECT&)>& draw) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw(dc, all);
    Pixels p{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            p.rgb.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
        }
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return p;
}

}  // namespace app_test
