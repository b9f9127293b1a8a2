// A device-independent bitmap: pixel memory in one of the DIB layouts and the
// table of routines that read and write that layout. Colours cross between
// formats in one common form, 0x00RRGGBB.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "gdi/objects.h"
#include "gdi/pixel_storage.h"

namespace platform::gdi {

struct Dib;

// The routines of one pixel layout. `native` is the stored value of a pixel
// (an index for layouts with a colour table). Callers clip; x, y and spans
// are inside the bitmap.
struct PixelFormat {
    uint32_t (*encode)(const Dib&, uint32_t rgb);
    uint32_t (*decode)(const Dib&, uint32_t native);
    uint32_t (*get)(const Dib&, int x, int y);
    void (*put)(Dib&, int x, int y, uint32_t native);
    void (*fillSpan)(Dib&, int y, int x0, int x1, uint32_t native);  // x1 exclusive
    void (*rowToRgb)(const Dib&, int y, int x, int n, uint32_t* out);
    void (*rowFromRgb)(Dib&, int y, int x, int n, const uint32_t* in);
};

struct ChannelMask {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

struct Dib {
    int width = 0;
    int height = 0;  // rows, positive
    int bpp = 0;
    bool topDown = false;
    long stride = 0;  // bytes per row, a multiple of four
    size_t size = 0;
    PixelStorage storage;
    std::array<RGBQUAD, 256> colors{};
    int colorCount = 0;                  // entries of `colors` in use (layouts up to 8 bits)
    std::array<ChannelMask, 4> masks{};  // red, green, blue, alpha (16 and 32 bits)
    DWORD compression = BI_RGB;
    BITMAPINFOHEADER header{};  // as GetObject reports it
    const PixelFormat* format = nullptr;

    // Nearest-colour answers for layouts with a table, reset with the table.
    mutable std::array<uint32_t, 256> nearestKey{};
    mutable std::array<uint8_t, 256> nearestIndex{};
    mutable std::array<bool, 256> nearestValid{};

    uint8_t* Row(int y) const { return storage.get() + static_cast<size_t>(topDown ? y : height - 1 - y) * stride; }
    uint32_t GetRgb(int x, int y) const { return format->decode(*this, format->get(*this, x, y)); }
    void PutRgb(int x, int y, uint32_t rgb) { format->put(*this, x, y, format->encode(*this, rgb)); }
    void ColorsChanged() { nearestValid.fill(false); }
};

// Chooses the routines for a Dib whose bpp, compression, colours and masks are
// set. False for a layout without routines.
bool BindFormat(Dib& dib);
// Same layout: identical bpp, masks and colour table, so rows copy as bytes.
bool SameLayout(const Dib& a, const Dib& b);

// 32 bits with blue, green, red bytes and an unused one (the screen format).
bool IsXrgb32(const Dib& dib);

ChannelMask MakeChannel(uint32_t mask);
uint32_t NearestIndex(const Dib& dib, uint32_t rgb);

struct Bitmap final : Object {
    static constexpr Kind kKind = Kind::Bitmap;
    Bitmap() : Object(kKind) {}
    Dib dib;
    HDC selectedInto = nullptr;  // a non-stock bitmap sits in one memory context at most
};

// Makes a bitmap object of `dib`'s form with fresh zeroed storage. The
// storage size must have been checked by the caller.
HBITMAP AddBitmap(Dib dib);

}  // namespace platform::gdi

namespace platform::gdi {

// A copy of a bitmap's pixels and form, with storage of its own.
std::optional<Dib> CopyDib(const Dib& source);
// A new bitmap object holding a copy of `source`.
HBITMAP AddBitmapCopy(const Dib& source);

}  // namespace platform::gdi
