// BMP files are read whole (a picker file is at most a few megabytes) and
// made into a DIB from their header block; JPEG files are decoded at an
// eighth of their size by the library, which keeps a thumbnail of a large
// photo cheap.
#include "pickers/thumbnail.h"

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
#include "platform/wstring.h"

namespace platform::pickers {

namespace {

constexpr DWORD kMaxBmpBytes = 64u << 20;

bool EndsWithNoCase(std::u16string_view name, std::u16string_view suffix) {
    if (name.size() < suffix.size()) return false;
    return _wcsnicmp(name.data() + name.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

struct Dib {
    HBITMAP bitmap = nullptr;
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    long stride = 0;
};

Dib MakeDib24(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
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
    DWORD size = GetFileSize(file, nullptr);
    if (size != INVALID_FILE_SIZE && size <= limit) {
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
    std::memcpy(&info, block.data(), std::min(sizeof(info), block.size()));
    if (info.biSize != sizeof(core)) return PictureWithinLimit(info.biWidth, std::abs(int64_t{info.biHeight}));
    std::memcpy(&core, block.data(), std::min(sizeof(core), block.size()));
    return PictureWithinLimit(core.bcWidth, core.bcHeight);
}

// The whole picture as a DIB of its own format; NULL when the file is not
// a BMP the drawing engine can hold.
HBITMAP LoadBmp(const std::u16string& path) {
    std::vector<uint8_t> data = ReadWhole(path, kMaxBmpBytes);
    BITMAPFILEHEADER file{};
    if (data.size() < sizeof(file)) return nullptr;
    std::memcpy(&file, data.data(), sizeof(file));
    if (file.bfType != 0x4D42 || file.bfOffBits <= sizeof(file) || file.bfOffBits > data.size()) return nullptr;
    if (!HeaderWithinLimit(std::span(data).subspan(sizeof(file), file.bfOffBits - sizeof(file)))) return nullptr;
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

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

void QuietJpeg(j_common_ptr, int) {}

// Decoded at 1/8 scale into a top-down 24-bit DIB. Plain C state only
// between setjmp and the library calls, so the jump skips no destructor.
HBITMAP LoadJpeg(const std::u16string& path) {
    FILE* in = _wfopen(path.c_str(), u"rb");
    if (!in) return nullptr;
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
        std::fclose(in);
        std::free(row);
        if (result) DeleteObject(result);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, in);
    bounds.Install(info);
    jpeg_read_header(&info, TRUE);
    if (!PictureWithinLimit(info.image_width, info.image_height)) OnJpegError(reinterpret_cast<j_common_ptr>(&info));
    bounds.CheckCoefficients(info);
    info.scale_num = 1;
    info.scale_denom = 8;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
    Dib dib = MakeDib24(width, height);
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
    std::fclose(in);
    std::free(row);
    return result;
}

}  // namespace

bool IsPictureName(std::u16string_view name) {
    return EndsWithNoCase(name, u".bmp") || EndsWithNoCase(name, u".jpg") || EndsWithNoCase(name, u".jpeg");
}

HBITMAP MakeThumbnail(const std::u16string& devicePath, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    HBITMAP picture = EndsWithNoCase(devicePath, u".bmp") ? LoadBmp(devicePath) : LoadJpeg(devicePath);
    if (!picture) return nullptr;
    BITMAP bm{};
    GetObjectW(picture, sizeof(bm), &bm);
    int pw = bm.bmWidth, ph = std::abs(bm.bmHeight);
    HBITMAP thumb = nullptr;
    if (pw > 0 && ph > 0) {
        // Fit inside the cell, never enlarged.
        int tw = pw, th = ph;
        if (tw > width || th > height) {
            if (static_cast<long long>(pw) * height > static_cast<long long>(ph) * width) {
                tw = width;
                th = std::max(1, static_cast<int>(static_cast<long long>(ph) * width / pw));
            } else {
                th = height;
                tw = std::max(1, static_cast<int>(static_cast<long long>(pw) * height / ph));
            }
        }
        Dib dib = MakeDib24(tw, th);
        if (dib.bitmap) {
            HDC src = CreateCompatibleDC(nullptr);
            HDC dst = CreateCompatibleDC(nullptr);
            HGDIOBJ os = SelectObject(src, picture);
            HGDIOBJ od = SelectObject(dst, dib.bitmap);
            StretchBlt(dst, 0, 0, tw, th, src, 0, 0, pw, ph, SRCCOPY);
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
