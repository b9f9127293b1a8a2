// One table of pixel routines per DIB layout.
#include <bit>
#include <cstring>

#include "gdi/dib.h"

namespace platform::gdi {

namespace {

// Converts pixels between their stored form and 0x00RRGGBB, with one constant table of functions
// for each family of layouts. BindFormat picks the table from the depth and, at 32 bits, the
// masks, after which callers reach the routines through the Dib's format pointer. Palette layouts
// turn colours into indices through NearestIndex, whose cache lives in the Dib and must be reset
// when the colours change. Masked layouts scale each channel to and from 8 bits. The routines
// don't check bounds, so coordinates must be clipped beforehand.
uint32_t QuadRgb(const RGBQUAD& q) { return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue; }

// Widens a channel to 8 bits, rounding to nearest, so that the largest value maps to 255. With 5
// bits, 31 gives 255 and 16 gives (16 * 255 + 15) / 31 = 132. An absent channel reads as 0.
uint32_t ScaleFrom(uint32_t v, int bits) {
    if (bits == 0) return 0;
    if (bits == 8) return v;
    uint64_t max = (uint64_t(1) << bits) - 1;
    return static_cast<uint32_t>((uint64_t(v) * 255 + max / 2) / max);
}

// The reverse of ScaleFrom, also rounded: 128 to 5 bits is (128 * 31 + 127) / 255 = 16.
uint32_t ScaleTo(uint32_t c, int bits) {
    if (bits == 0) return 0;
    if (bits == 8) return c;
    uint64_t max = (uint64_t(1) << bits) - 1;
    return static_cast<uint32_t>((uint64_t(c) * max + 127) / 255);
}

// ---- layouts with a colour table ----

uint32_t PalEncode(const Dib& d, uint32_t rgb) { return NearestIndex(d, rgb); }

uint32_t PalDecode(const Dib& d, uint32_t index) {
    // A stored index can lie past a short table; such a pixel reads as black.
    return index < static_cast<uint32_t>(d.colorCount) ? QuadRgb(d.colors[index]) : 0;
}

template <int Bpp>
uint32_t PalGet(const Dib& d, int x, int y) {
    const uint8_t* row = d.Row(y);
    if constexpr (Bpp == 8) {
        return row[x];
    } else {
        constexpr int perByte = 8 / Bpp;
        // The leftmost pixel sits in the highest bits of its byte. At 1 bit, x = 10 is in byte 1
        // with a shift of 5.
        int shift = (perByte - 1 - x % perByte) * Bpp;
        return (row[x / perByte] >> shift) & ((1u << Bpp) - 1);
    }
}

template <int Bpp>
void PalPut(Dib& d, int x, int y, uint32_t v) {
    uint8_t* row = d.Row(y);
    if constexpr (Bpp == 8) {
        row[x] = static_cast<uint8_t>(v);
    } else {
        constexpr int perByte = 8 / Bpp;
        int shift = (perByte - 1 - x % perByte) * Bpp;
        uint8_t m = static_cast<uint8_t>(((1u << Bpp) - 1) << shift);
        uint8_t& b = row[x / perByte];
        // Only this pixel's bits are replaced; its neighbours in the byte are kept.
        b = static_cast<uint8_t>((b & ~m) | ((v << shift) & m));
    }
}

template <int Bpp>
void PalFill(Dib& d, int y, int x0, int x1, uint32_t v) {
    if constexpr (Bpp == 8) {
        std::memset(d.Row(y) + x0, static_cast<int>(v), x1 - x0);
    } else {
        // Fills single pixels up to a byte boundary, then whole bytes, then the remaining pixels.
        // At 1 bit, a span from 3 to 20 sets 3 to 7 singly, one byte for 8 to 15, and 16 to 19
        // singly.
        constexpr int perByte = 8 / Bpp;
        int x = x0;
        for (; x < x1 && x % perByte; ++x) PalPut<Bpp>(d, x, y, v);
        uint8_t full = 0;
        // Repeats the value across a byte, so 5 at 4 bits becomes 0x55.
        for (int i = 0; i < perByte; ++i) full = static_cast<uint8_t>((full << Bpp) | (v & ((1u << Bpp) - 1)));
        int wholeEnd = x1 - x1 % perByte;
        // A span that ends inside its first byte has no whole bytes, and wholeEnd then lies before
        // x. Without this test the memset length would be negative.
        if (wholeEnd > x) {
            std::memset(d.Row(y) + x / perByte, full, (wholeEnd - x) / perByte);
            x = wholeEnd;
        }
        for (; x < x1; ++x) PalPut<Bpp>(d, x, y, v);
    }
}

template <int Bpp>
void PalToRgb(const Dib& d, int y, int x, int n, uint32_t* out) {
    for (int i = 0; i < n; ++i) out[i] = PalDecode(d, PalGet<Bpp>(d, x + i, y));
}

template <int Bpp>
void PalFromRgb(Dib& d, int y, int x, int n, const uint32_t* in) {
    // The top byte is cleared because NearestIndex compares the whole value as its cache key.
    for (int i = 0; i < n; ++i) PalPut<Bpp>(d, x + i, y, NearestIndex(d, in[i] & 0xFFFFFF));
}

template <int Bpp>
constexpr PixelFormat kPalette = {PalEncode,    PalDecode,     PalGet<Bpp>,    PalPut<Bpp>,
                                  PalFill<Bpp>, PalToRgb<Bpp>, PalFromRgb<Bpp>};

// ---- layouts with channel masks (16 and 32 bits) ----

uint32_t MaskEncode(const Dib& d, uint32_t rgb) {
    const auto& m = d.masks;
    uint32_t v = (ScaleTo((rgb >> 16) & 0xFF, m[0].bits) << m[0].shift) & m[0].mask;
    v |= (ScaleTo((rgb >> 8) & 0xFF, m[1].bits) << m[1].shift) & m[1].mask;
    v |= (ScaleTo(rgb & 0xFF, m[2].bits) << m[2].shift) & m[2].mask;
    v |= m[3].mask;  // drawn pixels are opaque
    return v;
}

uint32_t MaskDecode(const Dib& d, uint32_t v) {
    const auto& m = d.masks;
    // Alpha is left out, so the result has a zero top byte.
    return (ScaleFrom((v & m[0].mask) >> m[0].shift, m[0].bits) << 16) |
           (ScaleFrom((v & m[1].mask) >> m[1].shift, m[1].bits) << 8) |
           ScaleFrom((v & m[2].mask) >> m[2].shift, m[2].bits);
}

template <typename T>
uint32_t MaskGet(const Dib& d, int x, int y) {
    T v;
    std::memcpy(&v, d.Row(y) + x * sizeof(T), sizeof(T));
    return v;
}

template <typename T>
void MaskPut(Dib& d, int x, int y, uint32_t v) {
    T t = static_cast<T>(v);
    std::memcpy(d.Row(y) + x * sizeof(T), &t, sizeof(T));
}

template <typename T>
void MaskFill(Dib& d, int y, int x0, int x1, uint32_t v) {
    // Strides are multiples of four, so if the storage is aligned for T, each row is too.
    T* p = reinterpret_cast<T*>(d.Row(y)) + x0;
    T t = static_cast<T>(v);
    for (int x = x0; x < x1; ++x) *p++ = t;
}

template <typename T>
void MaskToRgb(const Dib& d, int y, int x, int n, uint32_t* out) {
    const T* p = reinterpret_cast<const T*>(d.Row(y)) + x;
    for (int i = 0; i < n; ++i) out[i] = MaskDecode(d, p[i]);
}

template <typename T>
void MaskFromRgb(Dib& d, int y, int x, int n, const uint32_t* in) {
    T* p = reinterpret_cast<T*>(d.Row(y)) + x;
    for (int i = 0; i < n; ++i) p[i] = static_cast<T>(MaskEncode(d, in[i]));
}

template <typename T>
constexpr PixelFormat kMasked = {MaskEncode,  MaskDecode,   MaskGet<T>,    MaskPut<T>,
                                 MaskFill<T>, MaskToRgb<T>, MaskFromRgb<T>};

// ---- 32 bits, blue green red and an unused byte ----

uint32_t Xrgb32Encode(const Dib&, uint32_t rgb) { return rgb & 0xFFFFFF; }
// Memory may hold anything in the unused byte, so it is masked off on reading.
uint32_t Xrgb32Decode(const Dib&, uint32_t v) { return v & 0xFFFFFF; }

void Xrgb32ToRgb(const Dib& d, int y, int x, int n, uint32_t* out) {
    const uint32_t* p = reinterpret_cast<const uint32_t*>(d.Row(y)) + x;
    for (int i = 0; i < n; ++i) out[i] = p[i] & 0xFFFFFF;
}

void Xrgb32FromRgb(Dib& d, int y, int x, int n, const uint32_t* in) {
    uint32_t* p = reinterpret_cast<uint32_t*>(d.Row(y)) + x;
    for (int i = 0; i < n; ++i) p[i] = in[i] & 0xFFFFFF;
}

// The generic accessors fit here because they move whole values and never look at the masks.
constexpr PixelFormat kXrgb32 = {Xrgb32Encode,       Xrgb32Decode, MaskGet<uint32_t>, MaskPut<uint32_t>,
                                 MaskFill<uint32_t>, Xrgb32ToRgb,  Xrgb32FromRgb};

// ---- 24 bits, blue green red ----

uint32_t Rgb24Get(const Dib& d, int x, int y) {
    // Blue is at the lowest address. Bytes are handled singly, as a three-byte pixel has no
    // natural alignment.
    const uint8_t* p = d.Row(y) + x * 3;
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

void Rgb24Put(Dib& d, int x, int y, uint32_t v) {
    uint8_t* p = d.Row(y) + x * 3;
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}

void Rgb24Fill(Dib& d, int y, int x0, int x1, uint32_t v) {
    uint8_t* p = d.Row(y) + x0 * 3;
    uint8_t b = static_cast<uint8_t>(v), g = static_cast<uint8_t>(v >> 8), r = static_cast<uint8_t>(v >> 16);
    for (int x = x0; x < x1; ++x) {
        *p++ = b;
        *p++ = g;
        *p++ = r;
    }
}

void Rgb24ToRgb(const Dib& d, int y, int x, int n, uint32_t* out) {
    const uint8_t* p = d.Row(y) + x * 3;
    for (int i = 0; i < n; ++i, p += 3) out[i] = p[0] | (p[1] << 8) | (p[2] << 16);
}

void Rgb24FromRgb(Dib& d, int y, int x, int n, const uint32_t* in) {
    uint8_t* p = d.Row(y) + x * 3;
    for (int i = 0; i < n; ++i) {
        uint32_t v = in[i];
        *p++ = static_cast<uint8_t>(v);
        *p++ = static_cast<uint8_t>(v >> 8);
        *p++ = static_cast<uint8_t>(v >> 16);
    }
}

constexpr PixelFormat kRgb24 = {Xrgb32Encode, Xrgb32Decode, Rgb24Get, Rgb24Put, Rgb24Fill, Rgb24ToRgb, Rgb24FromRgb};

// Alpha must be absent as well: the direct routines write 0 to the top byte, whereas MaskEncode
// sets the alpha bits.
bool IsDefaultXrgb(const Dib& d) {
    return d.masks[0].mask == 0xFF0000 && d.masks[1].mask == 0xFF00 && d.masks[2].mask == 0xFF && d.masks[3].mask == 0;
}

}  // namespace

// Compares table addresses, so the answer holds only after BindFormat has run.
bool IsXrgb32(const Dib& d) { return d.format == &kXrgb32; }

ChannelMask MakeChannel(uint32_t mask) {
    ChannelMask c;
    c.mask = mask;
    if (mask) {
        c.shift = std::countr_zero(mask);
        // The bit count equals the channel width only for an unbroken mask, which SetMasks checks
        // beforehand. 0x07E0 gives shift 5 and 6 bits.
        c.bits = std::popcount(mask);
    }
    return c;
}

// Finds the entry with the smallest squared distance, the lowest index winning a tie. Answers go
// into a 256-slot cache where colours that share a slot overwrite each other. The cache is written
// even through a const Dib, so concurrent calls on one bitmap need outside locking.
uint32_t NearestIndex(const Dib& d, uint32_t rgb) {
    if (d.colorCount <= 0) return 0;
    // The top 8 bits of the 32-bit product choose the slot, which keeps it within 0 to 255.
    size_t slot = (rgb * 2654435761u) >> 24;
    if (d.nearestValid[slot] && d.nearestKey[slot] == rgb) return d.nearestIndex[slot];
    int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    int best = 0;
    // The largest possible distance is 3 * 255 * 255 = 195075, so the first entry always replaces
    // this start value.
    int bestDistance = 1 << 30;
    for (int i = 0; i < d.colorCount; ++i) {
        const RGBQUAD& q = d.colors[i];
        int dr = q.rgbRed - r, dg = q.rgbGreen - g, db = q.rgbBlue - b;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0) break;
        }
    }
    d.nearestKey[slot] = rgb;
    d.nearestIndex[slot] = static_cast<uint8_t>(best);
    d.nearestValid[slot] = true;
    return best;
}

bool BindFormat(Dib& d) {
    switch (d.bpp) {
        case 1: d.format = &kPalette<1>; return true;
        case 2: d.format = &kPalette<2>; return true;
        case 4: d.format = &kPalette<4>; return true;
        case 8: d.format = &kPalette<8>; return true;
        case 16: d.format = &kMasked<uint16_t>; return true;
        case 24: d.format = &kRgb24; return true;
        // The masks must be final by now, as they decide between the direct and the scaling
        // routines.
        case 32: d.format = IsDefaultXrgb(d) ? &kXrgb32 : &kMasked<uint32_t>; return true;
        default: d.format = nullptr; return false;
    }
}

bool SameLayout(const Dib& a, const Dib& b) {
    if (a.bpp != b.bpp) return false;
    if (a.bpp <= 8) {
        // Only entries in use are compared, so leftovers beyond colorCount don't matter.
        return a.colorCount == b.colorCount &&
               std::memcmp(a.colors.data(), b.colors.data(), sizeof(RGBQUAD) * a.colorCount) == 0;
    }
    if (a.bpp == 24) return true;
    for (int i = 0; i < 3; ++i) {
        if (a.masks[i].mask != b.masks[i].mask) return false;
    }
    return true;
}

}  // namespace platform::gdi
