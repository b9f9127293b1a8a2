#include "imagefile/png_file.h"

#include <png.h>

#include <cstdio>

#include "imagefile/picture_file.h"
#include "platform/picture_limits.h"
#include "platform/png_over_white.h"

namespace {

// What one ancillary chunk (text, a colour profile) may take once inflated:
// far beyond any real one, and a bound on a small chunk that inflates
// without end.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{8} << 20;

// The library's messages go to the standard error stream, as the JPEG
// library's do; a fatal one returns to the reader's or writer's jump point.
[[noreturn]] void PngErrorExit(png_structp png, png_const_charp message) {
    std::fprintf(stderr, "libpng error: %s\n", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void ReadFromSource(png_structp png, png_bytep into, size_t count) {
    auto* source = static_cast<CPictureSource*>(png_get_io_ptr(png));
    if (source->Read(into, count) != count) {
        png_error(png, "the file ends early");
    }
}

}  // namespace

HBITMAP ReadPngPicture(CPictureSource& source) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorExit, PngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    HBITMAP volatile picture = nullptr;
    if (setjmp(png_jmpbuf(png)) != 0) {
        if (picture != nullptr) {
            DeleteObject(picture);
        }
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &source, ReadFromSource);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    // Refused before decoding: thirteen bytes of header may claim any size.
    if (!PictureWithinLimit(width, height)) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        png_error(png, "the picture is larger than the program's limit");
    }
    AskPngForBgrOverWhite(png, info);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    uint8_t* storage = nullptr;
    picture = CreatePictureBitmap(static_cast<int>(width), static_cast<int>(height), &storage);
    if (picture == nullptr) {
        png_error(png, "no memory for the picture");
    }
    BITMAP facts = {};
    GetObjectW(picture, sizeof facts, &facts);
    const size_t stride = static_cast<size_t>(facts.bmWidthBytes);
    // Each pass of an interlaced file fills in more pixels of rows that
    // already hold the earlier passes' pixels, so rows go to the bitmap
    // straight away, bottom-up.
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, storage + static_cast<size_t>(height - 1 - y) * stride, nullptr);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return picture;
}

namespace {

bool EncodePng(const PixelBlock& block, FILE* file) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorExit, PngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(block.width), static_cast<png_uint_32>(block.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The block's blue-green-red rows are written as they stand.
    png_set_bgr(png);
    for (int i = 0; i < block.height; ++i) {
        png_write_row(png, block.bits + static_cast<size_t>(block.height - 1 - i) * block.bytesPerRow);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

int WritePngFile(const PixelBlock& block, LPCWSTR path) { return WriteRgbRowsWith(block, path, EncodePng); }
