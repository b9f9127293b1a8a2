// A thumbnail reads at most kMaxThumbnailFileBytes of a file, whole, and
// decodes it by what it holds, whatever its name, as the program's Open
// does: BMP made into a DIB from its header block, PNG and GIF decoded whole
// (up to kMaxWholeDecodePixels), JPEG decoded by the library at the smallest
// scale that still fills the cell, which keeps a large photo's thumbnail
// cheap.
#include "pickers/thumbnail.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "platform/jpeg_bounds.h"
#include "platform/kernel.h"
#include "platform/picture_limits.h"
#include "platform/png_over_white.h"
#include "platform/wstring.h"

namespace platform::pickers {

namespace {

// Past this a file gets no thumbnail and is not read at all: a picture file
// of a phone is a few megabytes, and a huge one would hold the picker for
// seconds (a 3 GB file of zeros named .jpg among them).
constexpr DWORD kMaxThumbnailFileBytes = 64u << 20;

// PNG and GIF are decoded whole before they are shrunk: past this many
// pixels (a quarter of a gigabyte at 32 bits) a picture gets no thumbnail,
// though it opens, so that a few hundred kilobytes that inflate to the
// picture limit cannot hold that much memory for a thumbnail.
constexpr int64_t kMaxWholeDecodePixels = int64_t{64} << 20;

// The scales the JPEG library decodes at are eighths.
constexpr int kJpegScaleDenominator = 8;

constexpr uint8_t kBmpSignature[] = {'B', 'M'};
constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kGifSignature[] = {'G', 'I', 'F', '8'};
constexpr uint8_t kJpegSignature[] = {0xFF, 0xD8};

// The length test comes first because the subtraction below is unsigned and would wrap for a name
// shorter than the suffix. "A.JPG" against ".jpg" compares the last four characters and matches.
bool EndsWithNoCase(std::u16string_view name, std::u16string_view suffix) {
    if (name.size() < suffix.size()) return false;
    return _wcsnicmp(name.data() + name.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

bool WithinWholeDecode(int64_t width, int64_t height) {
    return PictureWithinLimit(width, height) && width * height <= kMaxWholeDecodePixels;
}

bool StartsWith(std::span<const uint8_t> data, std::span<const uint8_t> signature) {
    return data.size() >= signature.size() && std::equal(signature.begin(), signature.end(), data.begin());
}

// `bits` points into the memory of `bitmap` and dies with it, so deleting the bitmap is the only
// cleanup needed.
struct Dib {
    HBITMAP bitmap = nullptr;
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    long stride = 0;
};

// Top-down, 24 bits a pixel; black until drawn.
Dib MakeDib(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    Dib d;
    void* bits = nullptr;
    d.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    d.bits = static_cast<uint8_t*>(bits);
    d.width = width;
    d.height = height;
    d.stride = ((width * 3) + 3) & ~3L;
    return d;
}

std::vector<uint8_t> ReadWhole(const std::u16string& path, DWORD limit) {
    std::vector<uint8_t> data;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return data;
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    if (size != INVALID_FILE_SIZE && high == 0 && size <= limit) {
        data.resize(size);
        DWORD read = 0;
        if (!ReadFile(file, data.data(), size, &read, nullptr) || read != size) data.clear();
    }
    CloseHandle(file);
    return data;
}

// Whether the size a header block claims is one the program would open;
// the drawing engine refuses the block's other faults itself.
bool HeaderWithinLimit(std::span<const uint8_t> block) {
    BITMAPCOREHEADER core{};
    BITMAPINFOHEADER info{};
    // The copy is bounded by the block, so a short block leaves the remaining fields zero. memcpy
    // is used because the block starts 14 bytes into the file data and may not be aligned for the
    // struct.
    std::memcpy(&info, block.data(), std::min(sizeof(info), block.size()));
    // The leading size field tells the two header layouts apart; the core header keeps its width
    // and height in narrower fields. A negative biHeight means top-down rows, and widening to 64
    // bits before abs keeps -2147483648 from overflowing.
    if (info.biSize != sizeof(core)) return PictureWithinLimit(info.biWidth, std::abs(int64_t{info.biHeight}));
    std::memcpy(&core, block.data(), std::min(sizeof(core), block.size()));
    return PictureWithinLimit(core.bcWidth, core.bcHeight);
}

// The whole picture as a DIB of its own format; NULL when the bytes are not
// a BMP the drawing engine can hold.
HBITMAP LoadBmp(std::span<const uint8_t> data) {
    BITMAPFILEHEADER file{};
    if (data.size() < sizeof(file)) return nullptr;
    std::memcpy(&file, data.data(), sizeof(file));
    if (file.bfOffBits <= sizeof(file) || file.bfOffBits > data.size()) return nullptr;
    if (!HeaderWithinLimit(data.subspan(sizeof(file), file.bfOffBits - sizeof(file)))) return nullptr;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSectionFromBlock(nullptr, data.data() + sizeof(file), file.bfOffBits - sizeof(file),
                                               DIB_RGB_COLORS, &bits);
    if (!bitmap) return nullptr;
    DIBSECTION ds{};
    if (!GetObjectW(bitmap, sizeof(ds), &ds) || !bits) {
        DeleteObject(bitmap);
        return nullptr;
    }
    size_t need = static_cast<size_t>(ds.dsBm.bmWidthBytes) * static_cast<size_t>(std::abs(ds.dsBm.bmHeight));
    size_t have = data.size() - file.bfOffBits;
    // A short file keeps what it has; the rest stays zero (black).
    std::memcpy(bits, data.data() + file.bfOffBits, std::min(need, have));
    return bitmap;
}

// The file's bytes as the PNG and GIF libraries take them, from the start.
struct ByteCursor {
    std::span<const uint8_t> data;
    size_t offset = 0;

    // Up to count bytes into the buffer; the number taken.
    size_t Take(void* into, size_t count) {
        size_t n = std::min(count, data.size() - offset);
        std::memcpy(into, data.data() + offset, n);
        offset += n;
        return n;
    }
};

void ReadPngBytes(png_structp png, png_bytep into, size_t count) {
    if (static_cast<ByteCursor*>(png_get_io_ptr(png))->Take(into, count) != count)
        png_error(png, "the file ends early");
}

void QuietPng(png_structp, png_const_charp) {}

// Every colour type and depth made blue-green-red over white by the rules
// Open reads by, into a top-down 24-bit DIB. Plain C state only between
// setjmp and the library calls, so the jump skips no destructor.
HBITMAP LoadPng(std::span<const uint8_t> data) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, QuietPng);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    ByteCursor source{data};
    HBITMAP volatile result = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (result) DeleteObject(result);
        return nullptr;
    }
    png_set_read_fn(png, &source, ReadPngBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!WithinWholeDecode(width, height)) png_error(png, "too large for a thumbnail");
    AskPngForBgrOverWhite(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    Dib dib = MakeDib(static_cast<int>(width), static_cast<int>(height));
    result = dib.bitmap;
    if (!dib.bitmap) png_error(png, "no memory for a thumbnail");
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, dib.bits + y * dib.stride, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

int ReadGifBytes(GifFileType* gif, GifByteType* into, int count) {
    return static_cast<int>(static_cast<ByteCursor*>(gif->UserData)->Take(into, static_cast<size_t>(count)));
}

// The first frame alone, its transparent colour and the rest of the screen
// white; rows of an interlaced frame come in four passes.
HBITMAP DecodeFirstGifFrame(GifFileType* gif) {
    int transparent = NO_TRANSPARENT_COLOR;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (DGifGetRecordType(gif, &record) == GIF_OK && record == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK) return nullptr;
        GraphicsControlBlock control{};
        if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparent = control.TransparentColor;
        while (block)
            if (DGifGetExtensionNext(gif, &block) != GIF_OK) return nullptr;
    }
    if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK) return nullptr;
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    int width = std::max(gif->SWidth, frame.Left + frame.Width);
    int height = std::max(gif->SHeight, frame.Top + frame.Height);
    if (!map || frame.Width <= 0 || frame.Height <= 0 || !WithinWholeDecode(width, height)) return nullptr;
    Dib dib = MakeDib(width, height);
    if (!dib.bitmap) return nullptr;
    std::memset(dib.bits, 0xFF, static_cast<size_t>(dib.stride) * height);
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (frame.Interlace ? 4 : 1); ++pass) {
        for (int y = frame.Interlace ? kStart[pass] : 0; y < frame.Height; y += frame.Interlace ? kStep[pass] : 1) {
            if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) return dib.bitmap;
            uint8_t* out = dib.bits + (frame.Top + y) * dib.stride + frame.Left * 3;
            for (int x = 0; x < frame.Width; ++x, out += 3) {
                if (line[x] == transparent) continue;
                GifColorType c = line[x] < map->ColorCount ? map->Colors[line[x]] : GifColorType{0, 0, 0};
                out[0] = c.Blue, out[1] = c.Green, out[2] = c.Red;
            }
        }
    }
    return dib.bitmap;
}

HBITMAP LoadGif(std::span<const uint8_t> data) {
    ByteCursor source{data};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, ReadGifBytes, &error);
    if (!gif) return nullptr;
    HBITMAP picture = DecodeFirstGifFrame(gif);
    DGifCloseFile(gif, &error);
    return picture;
}

// `manager` must stay the first member: the library hands back a pointer to it, and OnJpegError
// casts that to the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// The library does not expect error_exit to return, and its default handler ends the process. The
// jump lands in the cleanup branch of LoadJpeg instead.
void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

void QuietJpeg(j_common_ptr, int) {}

// The size of the thumbnail of a pw x ph picture in a width x height cell:
// fitted inside with its proportions kept, never enlarged.
SIZE FitInCell(int pw, int ph, int width, int height) {
    if (pw <= width && ph <= height) return {pw, ph};
    if (static_cast<long long>(pw) * height > static_cast<long long>(ph) * width)
        return {width, std::max(1, static_cast<int>(static_cast<long long>(ph) * width / pw))};
    return {std::max(1, static_cast<int>(static_cast<long long>(pw) * height / ph)), height};
}

// The smallest of the library's scales whose output is still at least the
// thumbnail's size, so the picture is only ever shrunk to fit.
void ChooseJpegScale(jpeg_decompress_struct& info, int width, int height) {
    SIZE fitted = FitInCell(static_cast<int>(info.image_width), static_cast<int>(info.image_height), width, height);
    info.scale_denom = kJpegScaleDenominator;
    for (info.scale_num = 1; info.scale_num < kJpegScaleDenominator; ++info.scale_num) {
        jpeg_calc_output_dimensions(&info);
        if (static_cast<int>(info.output_width) >= fitted.cx && static_cast<int>(info.output_height) >= fitted.cy)
            return;
    }
}

// Decoded into a top-down 24-bit DIB. Plain C state only between setjmp
// and the library calls, so the jump skips no destructor.
HBITMAP LoadJpeg(std::span<const uint8_t> data, int cellWidth, int cellHeight) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.emit_message = QuietJpeg;
    JpegBounds bounds;
    HBITMAP volatile result = nullptr;
    JSAMPLE* volatile row = nullptr;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(row);
        if (result) DeleteObject(result);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    bounds.Install(info);
    jpeg_read_header(&info, TRUE);
    if (!PictureWithinLimit(info.image_width, info.image_height)) OnJpegError(reinterpret_cast<j_common_ptr>(&info));
    bounds.CheckCoefficients(info);
    info.out_color_space = JCS_RGB;
    ChooseJpegScale(info, cellWidth, cellHeight);
    jpeg_start_decompress(&info);
    int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
    Dib dib = MakeDib(width, height);
    result = dib.bitmap;
    row = static_cast<JSAMPLE*>(std::malloc(static_cast<size_t>(width) * 3));
    if (!dib.bitmap || !row) OnJpegError(reinterpret_cast<j_common_ptr>(&info));
    while (info.output_scanline < info.output_height) {
        int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&info, rows, 1);
        uint8_t* out = dib.bits + y * dib.stride;
        for (int x = 0; x < width; ++x) {
            out[x * 3 + 0] = row[x * 3 + 2];
            out[x * 3 + 1] = row[x * 3 + 1];
            out[x * 3 + 2] = row[x * 3 + 0];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::free(row);
    return result;
}

HBITMAP LoadPicture(std::span<const uint8_t> data, int cellWidth, int cellHeight) {
    if (StartsWith(data, kBmpSignature)) return LoadBmp(data);
    if (StartsWith(data, kPngSignature)) return LoadPng(data);
    if (StartsWith(data, kGifSignature)) return LoadGif(data);
    if (StartsWith(data, kJpegSignature)) return LoadJpeg(data, cellWidth, cellHeight);
    return nullptr;
}

}  // namespace

bool IsPictureName(std::u16string_view name) {
    for (std::u16string_view extension : {u".bmp", u".jpg", u".jpeg", u".png", u".gif"})
        if (EndsWithNoCase(name, extension)) return true;
    return false;
}

HBITMAP MakeThumbnail(const std::u16string& devicePath, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<uint8_t> data = ReadWhole(devicePath, kMaxThumbnailFileBytes);
    HBITMAP picture = LoadPicture(data, width, height);
    if (!picture) return nullptr;
    BITMAP bm{};
    GetObjectW(picture, sizeof(bm), &bm);
    int pw = bm.bmWidth, ph = std::abs(bm.bmHeight);
    HBITMAP thumb = nullptr;
    if (pw > 0 && ph > 0) {
        SIZE fitted = FitInCell(pw, ph, width, height);
        Dib dib = MakeDib(fitted.cx, fitted.cy);
        if (dib.bitmap) {
            HDC src = CreateCompatibleDC(nullptr);
            HDC dst = CreateCompatibleDC(nullptr);
            HGDIOBJ os = SelectObject(src, picture);
            HGDIOBJ od = SelectObject(dst, dib.bitmap);
            StretchBlt(dst, 0, 0, fitted.cx, fitted.cy, src, 0, 0, pw, ph, SRCCOPY);
            SelectObject(src, os);
            SelectObject(dst, od);
            DeleteDC(src);
            DeleteDC(dst);
            thumb = dib.bitmap;
        }
    }
    DeleteObject(picture);
    return thumb;
}

}  // namespace platform::pickers
