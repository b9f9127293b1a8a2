/*
 * Converts between Image, whose pixels are 0xRRGGBB values in rows from the top, and BMP or PNG
 * files, and offers small helpers to fill, crop and compare images. BMP files are built and parsed
 * byte by byte here, always as 24-bit with rows from the bottom up, while PNG goes through
 * libpng's simplified interface. The readers answer a file they do not accept with an empty-braced
 * Image, not an exception.
 */
#include "support/picture_files.h"

#include <png.h>

#include <fstream>
#include <iterator>

namespace testing_support {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;
constexpr uint16_t kBitsPerPixel = 24;

// BMP rows are padded to a multiple of four bytes: width 3 needs 9 bytes and gets 12, width 4
// needs 12 and stays there, width 5 needs 15 and gets 16.
size_t RowStride(int width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }

// A pixel from its red, green and blue bytes in that order.
uint32_t Rgb(const uint8_t* red) { return (uint32_t{red[0]} << 16) | (uint32_t{red[1]} << 8) | red[2]; }

}  // namespace

Image Filled(int width, int height, uint32_t rgb) {
    return Image{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), rgb)};
}

Image Crop(const Image& from, int left, int top, int width, int height) {
    Image part{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) part.pixels.push_back(from.At(left + x, top + y));
    return part;
}

int DifferentPixels(const Image& a, const Image& b) {
    // -1 keeps a size mismatch apart from 0, which means equal, and the early return keeps the
    // loop from indexing b with a's count.
    if (a.width != b.width || a.height != b.height) return -1;
    int differ = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) differ += a.pixels[i] != b.pixels[i];
    return differ;
}

Bytes ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteBmp(const std::filesystem::path& file, int width, int height, const PixelFunction& pixel) {
    const size_t stride = RowStride(width);
    // The zero fill supplies the row padding and the header fields not set below, among them the
    // compression field, where 0 means uncompressed.
    Bytes bytes(kPixelOffset + stride * static_cast<size_t>(height), 0);
    // BMP numbers are little-endian: 54 is written as the bytes 54, 0, 0, 0.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, kPixelOffset);
    put32(kFileHeaderSize, kInfoHeaderSize);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    bytes[26] = 1;  // planes
    bytes[28] = kBitsPerPixel;
    for (int y = 0; y < height; ++y) {
        // A positive height means the bottom row comes first: with height 2, y = 0 lands one
        // stride after the pixel data's start and y = 1 right at it.
        uint8_t* row = &bytes[kPixelOffset + static_cast<size_t>(height - 1 - y) * stride];
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            // Within a pixel the file's order is blue, green, red, so the low byte goes first.
            row[x * 3] = static_cast<uint8_t>(c);
            row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    WriteBytes(file, bytes);
}

void WriteBmp(const std::filesystem::path& file, const Image& image) {
    WriteBmp(file, image.width, image.height, [&image](int x, int y) { return image.At(x, y); });
}

Image ReadBmp(const std::filesystem::path& file) {
    const Bytes b = ReadBytes(file);
    auto read32 = [&](size_t at) {
        return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24));
    };
    // The size test comes first so that the header bytes read here and below exist.
    if (b.size() < kPixelOffset || b[0] != 'B' || b[1] != 'M' || b[28] != kBitsPerPixel) return {};
    const int width = read32(18), height = read32(22);
    const size_t offset = static_cast<size_t>(read32(10));
    // A negative height, which marks a top-down BMP, is refused too; the loop below reads
    // bottom-up rows only.
    if (width <= 0 || height <= 0) return {};
    const size_t stride = RowStride(width);
    // The pixel data must be complete, padding included: a 2 by 2 image has a stride of 8, so with
    // offset 54 it needs 70 bytes.
    if (b.size() < offset + stride * static_cast<size_t>(height)) return {};
    Image image{width, height, {}};
    image.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &b[offset + static_cast<size_t>(height - 1 - y) * stride];
        for (int x = 0; x < width; ++x)
            image.pixels.push_back((uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x]);
    }
    return image;
}

Image ReadPng(const std::filesystem::path& file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return {};
    // Set between the two libpng calls: the first fills in the file's own format, and this makes
    // the second convert grey, palette or other pixels to three bytes each. PNG_IMAGE_SIZE depends
    // on the format, so the buffer is sized after it.
    png.format = PNG_FORMAT_RGB;
    Bytes rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return {};
    Image image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    image.pixels.reserve(rgb.size() / 3);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) image.pixels.push_back(Rgb(&rgb[i]));
    return image;
}

bool WritePng(const std::filesystem::path& file, const Image& image) {
    Bytes rgb;
    rgb.reserve(image.pixels.size() * 3);
    // Splits each pixel into red, green and blue bytes: 0x112233 becomes 0x11, 0x22, 0x33.
    for (uint32_t p : image.pixels) rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows are packed without padding. It reads width
    // times height pixels, so image.pixels must hold that many.
    return png_image_write_to_file(&png, file.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

}  // namespace testing_support
