// Small bitmaps and contexts for the drawing tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/internal/surface.h"

namespace gdi_test {

// A pixel format without its dimensions. The constructor is implicit, so test tables can write
// {24} or {16, BI_RGB} and let the defaults leave masks and table empty.
struct Form {
    Form(int b = 24, DWORD c = BI_RGB, std::vector<DWORD> m = {}, std::vector<RGBQUAD> t = {})
        : bpp(b), compression(c), masks(std::move(m)), colors(std::move(t)) {}
    int bpp;
    DWORD compression;
    std::vector<DWORD> masks;     // after the header for BI_BITFIELDS
    std::vector<RGBQUAD> colors;  // the colour table
};

// A header block (40-byte header, masks, colour table) for `form`.
inline std::vector<uint8_t> HeaderBlock(const Form& form, int width, int height) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(form.bpp);
    h.biCompression = form.compression;
    // A count of 0 means the form gave no table; at 8 bits or fewer, the header then calls for the
    // full table of that depth.
    h.biClrUsed = static_cast<DWORD>(form.colors.size());
    std::vector<uint8_t> block(sizeof h);
    std::memcpy(block.data(), &h, sizeof h);
    // Grows the block by four bytes and copies into the new tail, so three masks take it from 40
    // to 52 bytes.
    for (DWORD m : form.masks) {
        block.resize(block.size() + 4);
        std::memcpy(block.data() + block.size() - 4, &m, 4);
    }
    for (const RGBQUAD& q : form.colors) {
        block.resize(block.size() + 4);
        std::memcpy(block.data() + block.size() - 4, &q, 4);
    }
    return block;
}

inline HBITMAP MakeDib(const Form& form, int width, int height, void** bits = nullptr) {
    std::vector<uint8_t> block = HeaderBlock(form, width, height);
    return CreateDIBSectionFromBlock(nullptr, block.data(), block.size(), DIB_RGB_COLORS, bits);
}

inline HBITMAP MakeDib24(int width, int height) { return MakeDib(Form{}, width, height); }

// A memory context with a bitmap selected; releases both.
class Canvas {
public:
    // Takes ownership of the bitmap, which must not be selected in another context, or
    // SelectObject refuses it.
    explicit Canvas(HBITMAP bitmap) : bitmap_(bitmap), dc_(CreateCompatibleDC(nullptr)) {
        old_ = SelectObject(dc_, bitmap_);
    }
    Canvas(int width, int height) : Canvas(MakeDib24(width, height)) {}
    ~Canvas() {
        // The old bitmap goes back first, because a bitmap still selected in a context is not
        // deleted.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }

    void Clear(COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        // Far larger than the test bitmaps, so one rectangle fits them; the fill still stops at a
        // clip rectangle set on the context.
        RECT all{0, 0, 100000, 100000};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }

    // The pixels as rows of characters: '#' where the colour is `ink`, '.'
    // where it is anything else.
    std::string Picture(COLORREF ink) const {
        // The view supplies only the width and height. Pixels are read from the bitmap itself, so
        // the context's clip does not affect the picture.
        platform::gdi::PixelView view;
        platform::gdi::ViewPixels(bitmap_, &view);
        std::string out;
        for (int y = 0; y < view.height; ++y) {
            for (int x = 0; x < view.width; ++x) out += platform::gdi::ReadPixel(bitmap_, x, y) == ink ? '#' : '.';
            out += '\n';
        }
        return out;
    }

private:
    HBITMAP bitmap_;
    HDC dc_;
    HGDIOBJ old_;
};

// Ends each row with a newline as Picture does; without the last one the two strings would differ.
inline std::string Rows(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* r : rows) {
        out += r;
        out += '\n';
    }
    return out;
}

}  // namespace gdi_test
