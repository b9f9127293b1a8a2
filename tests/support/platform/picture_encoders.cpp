/*
 * Builds PNG, GIF and JPEG files in memory from callbacks that give each sample, palette index or
 * colour. The PNG and GIF encoders hand their library a write callback that appends to the
 * returned Bytes, while the JPEG encoder lets its library allocate a buffer and copies it at the
 * end. Each library wants its calls in a fixed order: describe the picture, write the rows,
 * finish, and only then is the output complete.
 */
#include "support/platform/picture_encoders.h"

#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace testing_support {

namespace {

// libpng's write callback; the io pointer is the Bytes that EncodePng registered with
// png_set_write_fn.
void AppendToBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

int Channels(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// Samples packed into a row as the PNG stores them: big-endian, and below
// eight bits several to a byte, the first in the high bits.
std::vector<uint8_t> PackRow(int width, int y, int channels, int depth, const SampleFunction& sample) {
    // Rounded up to whole bytes: 10 one-bit grey pixels take (10 + 7) / 8 = 2 bytes, and the
    // unused low bits stay zero.
    std::vector<uint8_t> row((static_cast<size_t>(width) * channels * depth + 7) / 8, 0);
    size_t bit = 0;
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < channels; ++c, bit += depth) {
            uint16_t v = sample(x, y, c);
            if (depth == 16) {
                row[bit / 8] = static_cast<uint8_t>(v >> 8);
                row[bit / 8 + 1] = static_cast<uint8_t>(v);
            } else {
                // Moves the sample to its place from the high end: at depth 2, pixel 1 starts at
                // bit 2, so the shift is 8 - 2 - 2 = 4 and the value 3 becomes 0x30. The sample
                // must fit in depth bits, or it would run into its neighbour.
                row[bit / 8] |= static_cast<uint8_t>(v << (8 - depth - bit % 8));
            }
        }
    }
    return row;
}

// giflib's write callback. It must return the number of bytes taken, since giflib treats a count
// other than length as a failed write.
int WriteToBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

ColorMapObject* MapOf(const std::vector<uint32_t>& colours) {
    if (colours.empty()) return nullptr;
    // GIF colour maps hold a power of two entries, and giflib makes no map of another size. Five
    // colours need 3 bits, so the map has 8 entries, the last three black.
    int size = 1 << GifBitSize(static_cast<int>(colours.size()));
    std::vector<GifColorType> entries(static_cast<size_t>(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < colours.size(); ++i) {
        entries[i] = {static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                      static_cast<GifByteType>(colours[i])};
    }
    return GifMakeMapObject(size, entries.data());
}

}  // namespace

Bytes EncodePng(int width, int height, const PngForm& form, const SampleFunction& sample) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, whatever call below raised it; the result is
    // then empty rather than a partial file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendToBytes, nullptr);
    png_set_IHDR(png, info, width, height, form.bitDepth, form.colorType,
                 form.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (uint32_t c : form.palette) {
        palette.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
    }
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    std::vector<png_byte> alphas;
    png_color_16 colour{};
    // What the values mean depends on the colour type. A palette takes one alpha per entry, and
    // entries past the end of the list are opaque; grey uses the first value; the remaining case
    // reads three, so fewer than three must not be given.
    if (!form.transparent.empty()) {
        if (form.colorType == PNG_COLOR_TYPE_PALETTE) {
            for (uint16_t a : form.transparent) alphas.push_back(static_cast<png_byte>(a));
        } else if (form.colorType == PNG_COLOR_TYPE_GRAY) {
            colour.gray = form.transparent[0];
        } else {
            colour.red = form.transparent[0];
            colour.green = form.transparent[1];
            colour.blue = form.transparent[2];
        }
        png_set_tRNS(png, info, alphas.empty() ? nullptr : alphas.data(), static_cast<int>(alphas.size()), &colour);
    }
    if (form.gamma > 0) png_set_gAMA(png, info, form.gamma);
    // Writes the chunks that come before the pixels, so palette, transparency and gamma have to be
    // set by now.
    png_write_info(png, info);
    int channels = form.colorType == PNG_COLOR_TYPE_PALETTE ? 1 : Channels(form.colorType);
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_bytep> pointers;
    for (int y = 0; y < height; ++y) rows.push_back(PackRow(width, y, channels, form.bitDepth, sample));
    for (auto& row : rows) pointers.push_back(row.data());
    // Takes the whole picture at once, and libpng makes the seven Adam7 passes from it itself, so
    // the rows are plain full rows even when interlaced.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes EncodeGif(int screenWidth, int screenHeight, const std::vector<uint32_t>& globalMap,
                const std::vector<GifFrame>& frames) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToBytes, &error);
    ColorMapObject* global = MapOf(globalMap);
    EGifPutScreenDesc(gif, screenWidth, screenHeight, global ? global->BitsPerPixel : 1, 0, global);
    // giflib keeps its own copy of the map, so this one can be freed at once; the same holds for
    // each frame's local map.
    GifFreeMapObject(global);
    for (const GifFrame& frame : frames) {
        // The graphics control extension applies to the image that follows it, so it has to go out
        // before the frame's descriptor.
        if (frame.transparent >= 0) {
            GraphicsControlBlock control{};
            control.TransparentColor = frame.transparent;
            GifByteType block[4];
            EGifGCBToExtension(&control, block);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof block, block);
        }
        ColorMapObject* local = MapOf(frame.localMap);
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local);
        GifFreeMapObject(local);
        std::vector<GifPixelType> line(static_cast<size_t>(frame.width));
        // An interlaced frame's rows go in the order of its four passes.
        std::vector<int> order;
        if (frame.interlaced) {
            // Each pair is a pass's first row and step. For a height of 10 the order is 0, 8, then
            // 4, then 2, 6, then 1, 3, 5, 7, 9.
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < frame.height; y += step) order.push_back(y);
        } else {
            for (int y = 0; y < frame.height; ++y) order.push_back(y);
        }
        // giflib writes lines in the order they are given. The callback still gets the row's real
        // place in the picture, so it need not know about interlacing.
        for (int y : order) {
            for (int x = 0; x < frame.width; ++x) line[x] = static_cast<GifPixelType>(frame.index(x, y));
            EGifPutLine(gif, line.data(), frame.width);
        }
    }
    // Writes the closing byte of the GIF and frees the giflib state; out is a whole file only
    // after this.
    EGifCloseFile(gif, &error);
    return out;
}

// Feeds the picture to libjpeg one row at a time. The error manager is libjpeg's standard one,
// which prints a message and exits the process on a fatal error, so no failure is returned to the
// caller.
Bytes EncodeJpeg(int width, int height, const std::function<uint32_t(int x, int y)>& pixel, int quality,
                 bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // Has to be in place before jpeg_create_compress, which already reports its errors through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates one and enlarges it as needed; data and size are
    // final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &data, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. Quality and progression
    // come after, because the defaults would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t c = pixel(x, y);
            row[x * 3] = static_cast<JSAMPLE>(c >> 16);
            row[x * 3 + 1] = static_cast<JSAMPLE>(c >> 8);
            row[x * 3 + 2] = static_cast<JSAMPLE>(c);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(data, data + size);
    // The library allocated the buffer with malloc and leaves it to the caller, even after the
    // compressor is destroyed; the bytes were copied just before.
    std::free(data);
    return bytes;
}

}  // namespace testing_support
