// Making bitmaps: DIB sections from a header block, compatible bitmaps and
// device-dependent bitmaps from rows of bits.
#include <bit>
#include <cstring>
#include <optional>

#include "gdi/dc.h"
#include "gdi/dib.h"

namespace platform::gdi {

namespace {

// Pixel storage beyond this is refused before anything is allocated.
constexpr int64_t kMaxStorage = int64_t(1) << 30;

// Stands for a block whose length the caller can't give, as in CreateDIBSection. Being the largest
// size_t, it passes each "too short" test in ParseInfo.
constexpr size_t kUnknownSize = SIZE_MAX;

// Rounds the row's bits up to whole 32-bit units. Three pixels at 24 bits are 72 bits, which take
// three units, or 12 bytes.
int64_t StrideOf(int64_t width, int bpp) { return (width * bpp + 31) / 32 * 4; }

// Copies the bytes out because the block need not be aligned for T.
template <typename T>
T ReadAt(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

// Shifted down to bit 0, a single run of ones plus one is a power of two: 0x7C00 becomes 0x1F,
// then 0x20. A mask with a gap such as 5 gives 6 and fails. Zero is accepted first and means an
// absent channel. A mask of all 32 bits wraps to 0 and is refused.
bool Contiguous(uint32_t mask) { return mask == 0 || std::has_single_bit((mask >> std::countr_zero(mask)) + 1); }

// Needs d.bpp to be set already. All four masks are checked before one is stored, so a failure
// leaves d.masks as it was.
bool SetMasks(Dib& d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    uint32_t limit = d.bpp == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    uint32_t all[4] = {r, g, b, a};
    uint32_t seen = 0;
    for (uint32_t m : all) {
        // Each mask must fit the pixel, be one run of bits and share no bit with the masks before
        // it.
        if ((m & ~limit) || !Contiguous(m) || (m & seen)) return false;
        seen |= m;
    }
    // At least one colour channel is required; alpha alone isn't enough.
    if (!(r | g | b)) return false;
    for (int i = 0; i < 4; ++i) d.masks[i] = MakeChannel(all[i]);
    return true;
}

void SetDefaultMasks(Dib& d) {
    if (d.bpp == 16) SetMasks(d, 0x7C00, 0x03E0, 0x001F, 0);
    if (d.bpp == 32) SetMasks(d, 0xFF0000, 0x00FF00, 0x0000FF, 0);
}

// Reads a header, its masks and its colour table from `avail` bytes
// (kUnknownSize: as many as the header describes).
std::optional<Dib> ParseInfo(const uint8_t* p, size_t avail) {
    if (!p || avail < 4) return std::nullopt;
    DWORD headerSize = ReadAt<DWORD>(p, 0);
    bool core = headerSize == sizeof(BITMAPCOREHEADER);
    // The shortest non-core length is 40, so once the next size check has passed, the fixed fields
    // read below, the last of which ends at byte 36, lie inside the block.
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return std::nullopt;
    if (avail < headerSize) return std::nullopt;

    int64_t width, height;
    int planes, bpp;
    DWORD compression = BI_RGB, clrUsed = 0;
    // The core form has unsigned 16-bit sizes, so its height can't be negative and its rows are
    // always bottom-up.
    if (core) {
        width = ReadAt<WORD>(p, 4);
        height = ReadAt<WORD>(p, 6);
        planes = ReadAt<WORD>(p, 8);
        bpp = ReadAt<WORD>(p, 10);
    } else {
        width = ReadAt<LONG>(p, 4);
        height = ReadAt<LONG>(p, 8);
        planes = ReadAt<WORD>(p, 12);
        bpp = ReadAt<WORD>(p, 14);
        compression = ReadAt<DWORD>(p, 16);
        clrUsed = ReadAt<DWORD>(p, 32);
    }
    if (planes != 1 || width <= 0 || height == 0) return std::nullopt;

    Dib d;
    d.bpp = bpp;
    d.compression = compression;
    d.topDown = height < 0;
    // A negative height marks top-down rows. Negating in 64 bits is also correct for the smallest
    // LONG.
    int64_t rows = height < 0 ? -height : height;
    switch (compression) {
        case BI_RGB:
            if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
                return std::nullopt;
            break;
        case BI_BITFIELDS:
        case BI_ALPHABITFIELDS:
            if (bpp != 16 && bpp != 32) return std::nullopt;
            break;
        default: return std::nullopt;
    }
    int64_t stride = StrideOf(width, bpp);
    // Rows and stride are each bounded first, so their product is at most 2 to the 60th and can't
    // overflow.
    if (rows > kMaxStorage || stride > kMaxStorage || stride * rows > kMaxStorage) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return std::nullopt;
    }
    d.width = static_cast<int>(width);
    d.height = static_cast<int>(rows);

    if (compression == BI_RGB) {
        SetDefaultMasks(d);
    } else {
        bool withAlpha = compression == BI_ALPHABITFIELDS;
        constexpr size_t offset = 40;  // after a 40-byte header, or the mask fields of a longer one
        // After a 40-byte header the masks are extra data, so the block needs 52 bytes, or 56 with
        // alpha. Longer headers contain them at the same offset.
        size_t need = headerSize == 40 ? 40 + (withAlpha ? 16 : 12) : headerSize;
        if (avail < need) return std::nullopt;
        uint32_t alpha = 0;
        if (headerSize == 40 ? withAlpha : headerSize >= 56) alpha = ReadAt<DWORD>(p, offset + 12);
        if (!SetMasks(d, ReadAt<DWORD>(p, offset), ReadAt<DWORD>(p, offset + 4), ReadAt<DWORD>(p, offset + 8), alpha))
            return std::nullopt;
    }

    if (bpp <= 8) {
        size_t full = size_t(1) << bpp;
        // The stated count is capped by what the depth can index. At 4 bits, 0 means 16 entries, 5
        // means 5 and 20 is cut to 16.
        size_t count = clrUsed == 0 ? full : std::min<size_t>(clrUsed, full);
        size_t entry = core ? 3 : 4;
        size_t room = avail == kUnknownSize ? count : (avail - headerSize) / entry;
        // A core header states no count: its table always has every entry,
        // and a block too short for them is refused like any other.
        if (count == 0 || room < count) return std::nullopt;
        for (size_t i = 0; i < count; ++i) {
            // The table follows the header directly, because depths up to 8 bits are accepted only
            // with BI_RGB and so have no masks in between. Entries are blue, green, red; the
            // fourth byte is zeroed so that it can't affect the byte comparison in SameLayout.
            const uint8_t* e = p + headerSize + i * entry;
            d.colors[i] = {e[0], e[1], e[2], 0};
        }
        d.colorCount = static_cast<int>(count);
    }
    // Only the resolution is kept from the header. AddBitmap rebuilds the other fields from the
    // Dib.
    if (!core) {
        d.header.biXPelsPerMeter = ReadAt<LONG>(p, 24);
        d.header.biYPelsPerMeter = ReadAt<LONG>(p, 28);
    }
    return d;
}

}  // namespace

// Width, height, bpp and, for low depths, the colour table must be set on entry. Stride, size,
// storage, header and format are worked out here and replace whatever the caller passed.
HBITMAP AddBitmap(Dib dib) {
    dib.stride = static_cast<long>(StrideOf(dib.width, dib.bpp));
    dib.size = static_cast<size_t>(dib.stride) * dib.height;
    dib.storage = PixelStorage::Zeroed(dib.size);
    if (!dib.storage) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (dib.bpp == 16 || dib.bpp == 32) {
        // Callers such as CreateBitmap leave the masks at zero. They must be filled in before
        // BindFormat, which picks the 32-bit routines by mask.
        if (!dib.masks[0].mask && !dib.masks[1].mask && !dib.masks[2].mask) SetDefaultMasks(dib);
    }
    LONG signedHeight = dib.topDown ? -dib.height : dib.height;
    BITMAPINFOHEADER given = dib.header;  // keeps the resolution it was made with
    dib.header = {};
    dib.header.biXPelsPerMeter = given.biXPelsPerMeter;
    dib.header.biYPelsPerMeter = given.biYPelsPerMeter;
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    dib.header.biWidth = dib.width;
    dib.header.biHeight = signedHeight;
    dib.header.biPlanes = 1;
    dib.header.biBitCount = static_cast<WORD>(dib.bpp);
    dib.header.biCompression = dib.compression;
    dib.header.biSizeImage = static_cast<DWORD>(dib.size);
    dib.header.biClrUsed = dib.bpp <= 8 ? dib.colorCount : 0;
    // Binding comes before AddObject, so a layout without routines never gets a handle.
    if (!BindFormat(dib)) return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->dib = std::move(dib);
    return static_cast<HBITMAP>(AddObject(std::move(bitmap)));
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

HBITMAP CreateFromInfo(const void* block, size_t size, UINT usage, void** bits) {
    // Cleared first, so that each failure below leaves the caller with a null pointer.
    if (bits) *bits = nullptr;
    if (usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto dib = ParseInfo(static_cast<const uint8_t*>(block), size);
    if (!dib) {
        if (GetLastError() != ERROR_NOT_ENOUGH_MEMORY) SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HBITMAP bitmap = AddBitmap(std::move(*dib));
    // The pointer is to the start of storage, which is the bottom row unless the bitmap is
    // top-down. The memory belongs to the bitmap object.
    if (bitmap && bits) *bits = Find<Bitmap>(bitmap)->dib.storage.get();
    return bitmap;
}

}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    if (section) {
        if (bits) *bits = nullptr;
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateFromInfo(info, kUnknownSize, usage, bits);
}

HBITMAP CreateDIBSectionFromBlock(HDC, const void* block, size_t blockSize, UINT usage, void** bits) {
    return CreateFromInfo(block, blockSize, usage, bits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A zero size yields the shared default bitmap instead of a new one.
    if (width == 0 || height == 0) return DefaultBitmap();
    Dib dib;
    if (hdc) {
        Dc* dc = FindDc(hdc);
        if (!dc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // The new bitmap takes its form from whatever bitmap is selected in the context, colour
        // table and masks included, but none of its pixels. A context holding a 1-bit bitmap
        // therefore gives a 1-bit result.
        const Bitmap* like = Find<Bitmap>(dc->bitmap);
        if (!like) return nullptr;
        dib.bpp = like->dib.bpp;
        dib.topDown = like->dib.topDown;
        dib.colors = like->dib.colors;
        dib.colorCount = like->dib.colorCount;
        dib.masks = like->dib.masks;
        dib.compression = like->dib.compression;
    } else {
        dib.bpp = 32;
        dib.topDown = true;
    }
    if (StrideOf(width, dib.bpp) * height > kMaxStorage) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    dib.width = width;
    dib.height = height;
    return AddBitmap(std::move(dib));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width <= 0 || height <= 0 || planes != 1 ||
        (bitsPerPixel != 1 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (StrideOf(width, bitsPerPixel) * height > kMaxStorage) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Dib dib;
    dib.width = width;
    dib.height = height;
    dib.bpp = static_cast<int>(bitsPerPixel);
    dib.topDown = true;
    // Entry 0 stays black from initialisation and entry 1 becomes white.
    if (bitsPerPixel == 1) {
        dib.colorCount = 2;
        dib.colors[1] = {255, 255, 255, 0};
    }
    HBITMAP bitmap = AddBitmap(std::move(dib));
    if (bitmap && bits) {
        // Device-dependent rows are padded to two bytes, not four.
        Dib& d = Find<Bitmap>(bitmap)->dib;
        // Ten pixels at 1 bit take 2 bytes in the source but 4 in the bitmap. Source and
        // destination therefore advance by different steps, and the tail of each destination row
        // keeps its zeros.
        size_t rowBytes = (size_t(width) * bitsPerPixel + 15) / 16 * 2;
        const uint8_t* src = static_cast<const uint8_t*>(bits);
        for (int y = 0; y < height; ++y)
            std::memcpy(d.Row(y), src + rowBytes * y, std::min<size_t>(rowBytes, d.stride));
    }
    return bitmap;
}

namespace platform::gdi {

// The nearest-colour cache isn't copied; it starts out invalid and refills on demand. The format
// pointer can be shared because it refers to a constant table.
std::optional<Dib> CopyDib(const Dib& source) {
    Dib d;
    d.width = source.width;
    d.height = source.height;
    d.bpp = source.bpp;
    d.topDown = source.topDown;
    d.stride = source.stride;
    d.size = source.size;
    d.colors = source.colors;
    d.colorCount = source.colorCount;
    d.masks = source.masks;
    d.compression = source.compression;
    d.header = source.header;
    d.format = source.format;
    d.storage = PixelStorage::Zeroed(d.size);
    if (!d.storage) return std::nullopt;
    std::memcpy(d.storage.get(), source.storage.get(), d.size);
    return d;
}

HBITMAP AddBitmapCopy(const Dib& source) {
    auto copy = CopyDib(source);
    if (!copy) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // AddBitmap is bypassed since the copy already has its storage, header and format. The new
    // object starts unselected, even if the source sits in a context.
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->dib = std::move(*copy);
    return static_cast<HBITMAP>(AddObject(std::move(bitmap)));
}

}  // namespace platform::gdi
