#include "imagefile/jpeg_file.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "imagefile/picture_file.h"
#include "platform/jpeg_bounds.h"
#include "platform/picture_limits.h"

namespace {

// Where JpegErrorExit returns to: set by the reader and the writer before
// they create their library object.
std::jmp_buf g_jpegJumpPoint;

// Asks the library for blue-green-red output, the picture bitmap's own
// order, wherever it converts itself; CMYK and YCCK come out as CMYK and
// are converted here.
void ChooseOutputSpace(jpeg_decompress_struct& info) {
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_RGB:
    case JCS_YCbCr:
        info.out_color_space = JCS_EXT_BGR;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        info.out_color_space = JCS_CMYK;
        break;
    default:
        break;
    }
}

// One decoded row of `components` samples a pixel into blue-green-red.
// Files written by Adobe's programs hold CMYK inverted (0 is full ink).
void RowToBgr(const JSAMPLE* row, int components, bool invertedInk, JDIMENSION width, uint8_t* out) {
    if (components == 1) {
        for (JDIMENSION j = 0; j < width; ++j) {
            out[0] = out[1] = out[2] = row[j];
            out += 3;
        }
        return;
    }
    for (JDIMENSION j = 0; j < width; ++j) {
        unsigned c = row[0];
        unsigned m = row[1];
        unsigned y = row[2];
        unsigned k = row[3];
        if (!invertedInk) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[0] = static_cast<uint8_t>((y * k + 127) / 255);
        out[1] = static_cast<uint8_t>((m * k + 127) / 255);
        out[2] = static_cast<uint8_t>((c * k + 127) / 255);
        row += 4;
        out += 3;
    }
}

// Rows handed to the library in one call: the bitmap's rows, bottom-up, so
// the library writes each decoded row where it belongs.
constexpr int kRowsPerRead = 16;

}  // namespace

void JpegErrorExit(jpeg_common_struct* info) {
    (*info->err->output_message)(info);
    jpeg_destroy(info);
    std::longjmp(g_jpegJumpPoint, -1);
}

HBITMAP ReadJpegPicture(CPictureSource& source) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    errors.error_exit = JpegErrorExit;
    platform::JpegBounds bounds;
    HBITMAP volatile picture = nullptr;
    if (setjmp(g_jpegJumpPoint) != 0) {
        if (picture != nullptr) {
            DeleteObject(picture);
        }
        return nullptr;
    }
    jpeg_create_decompress(&info);
    if (source.file != nullptr) {
        jpeg_stdio_src(&info, source.file);
    } else {
        jpeg_mem_src(&info, source.bytes + source.offset, static_cast<unsigned long>(source.size - source.offset));
    }
    bounds.Install(info);
    jpeg_read_header(&info, TRUE);
    // Refused before decoding: a few bytes of header may claim 65500 x 65500.
    if (!PictureWithinLimit(info.image_width, info.image_height)) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        ERREXIT1(&info, JERR_OUT_OF_MEMORY, 0);
    }
    bounds.CheckCoefficients(info);
    ChooseOutputSpace(info);
    jpeg_start_decompress(&info);

    int components = info.output_components;
    if (components != 1 && components != 3 && components != 4) {
        ERREXIT(&info, JERR_CONVERSION_NOTIMPL);
    }
    JDIMENSION width = info.output_width;
    JDIMENSION height = info.output_height;
    uint8_t* storage = nullptr;
    // Every pixel is written by the decoder: the storage needs no white fill.
    picture = CreatePictureBitmap(static_cast<int>(width), static_cast<int>(height), &storage);
    if (picture == nullptr) {
        ERREXIT1(&info, JERR_OUT_OF_MEMORY, 0);
    }
    BITMAP facts = {};
    GetObjectW(picture, sizeof facts, &facts);
    const size_t stride = static_cast<size_t>(facts.bmWidthBytes);
    // Output row i is bitmap row height - 1 - i: the storage is bottom-up.
    auto rowOf = [&](JDIMENSION i) { return storage + static_cast<size_t>(height - 1 - i) * stride; };
    if (components == 3) {
        JSAMPROW rows[kRowsPerRead];
        while (info.output_scanline < height) {
            JDIMENSION count = std::min<JDIMENSION>(kRowsPerRead, height - info.output_scanline);
            for (JDIMENSION k = 0; k < count; ++k) {
                rows[k] = rowOf(info.output_scanline + k);
            }
            jpeg_read_scanlines(&info, rows, count);
        }
    } else {
        JSAMPARRAY row =
            (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, width * components, 1);
        bool invertedInk = info.saw_Adobe_marker != FALSE;
        while (info.output_scanline < height) {
            uint8_t* target = rowOf(info.output_scanline);
            jpeg_read_scanlines(&info, row, 1);
            RowToBgr(row[0], components, invertedInk, width, target);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return picture;
}

HBITMAP ReadJpegFile(LPCWSTR path) { return ReadPictureFileWith(path, ReadJpegPicture); }

int AppendRgbRows(const PixelBlock& block, CByteBuffer& buffer) {
    int64_t rowSize = static_cast<int64_t>(block.width) * 3;
    if (block.bits == nullptr || block.width <= 0 || block.height <= 0 ||
        buffer.Reserve(buffer.length + rowSize * block.height) == 0) {
        return 0;
    }
    for (int i = 0; i < block.height; ++i) {
        const uint8_t* source = block.bits + static_cast<int64_t>(block.height - 1 - i) * block.bytesPerRow;
        uint8_t* out = buffer.data.get() + buffer.length;
        for (int j = 0; j < block.width; ++j) {
            out[0] = source[2];
            out[1] = source[1];
            out[2] = source[0];
            source += 3;
            out += 3;
        }
        buffer.length += static_cast<int>(rowSize);
    }
    return 1;
}

namespace {

bool EncodeJpeg(const PixelBlock& block, FILE* file) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    errors.error_exit = JpegErrorExit;
    if (setjmp(g_jpegJumpPoint) != 0) {
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(block.width);
    info.image_height = static_cast<JDIMENSION>(block.height);
    info.input_components = 3;
    // The block's own blue-green-red rows go to the library as they stand;
    // it converts them to its colour space exactly as it would red-green-blue.
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = block.bits + static_cast<size_t>(block.height - 1 - info.next_scanline) * block.bytesPerRow;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

int WriteJpegFile(const PixelBlock& block, LPCWSTR path) { return WriteRgbRowsWith(block, path, EncodeJpeg); }
