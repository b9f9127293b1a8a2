/*
 * Turns BMP bytes into a platform bitmap, and a pixel block back into a BMP file. Reading goes
 * strictly forward through the source: the 14-byte file header, the header block up to the pixel
 * offset, then the pixels, which land directly in the new bitmap's storage. The dimensions are
 * checked before that bitmap is created. Writing builds both headers in memory and sends them with
 * the pixels to a replacement file, committed once every write has succeeded. BitmapFromRgbRows
 * works in memory alone, reordering rows that are already decoded.
 */
#include "imagefile/bmp_file.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "imagefile/picture_file.h"
#include "imagefile/replacement_file.h"
#include "platform/picture_limits.h"

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kPixelsPerMetre = 2835;
constexpr uint16_t kSignature = 0x4D42;  // "BM"

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened before shifting: a plain uint8_t promotes to signed int, where a top byte
// of 0x80 or more shifted by 24 would reach the sign bit.
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void Write16(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void Write32(uint8_t* p, uint32_t value) {
    Write16(p, value);
    Write16(p + 2, value >> 16);
}

// Whether the picture that the header block describes is one the program
// can work on. Forms the platform does not know are left to it to refuse.
bool SizeWithinLimit(const uint8_t* block, size_t size) {
    if (size < 4) {
        return true;
    }
    uint32_t headerSize = Read32(block);
    int64_t width = 0;
    int64_t height = 0;
    // The 12-byte header stores its sides as unsigned 16-bit values; longer ones use signed 32-bit
    // values, where a negative height marks top-down rows.
    if (headerSize == 12 && size >= 12) {
        width = Read16(block + 4);
        height = Read16(block + 6);
    } else if (headerSize >= 16 && size >= 16) {
        width = static_cast<int32_t>(Read32(block + 4));
        height = static_cast<int32_t>(Read32(block + 8));
    } else {
        return true;
    }
    // Height is held in 64 bits, so even -2147483648 negates without overflow.
    if (height < 0) {
        height = -height;
    }
    return width <= 0 || height == 0 || PictureWithinLimit(width, height);
}

bool WriteAll(HANDLE file, const void* data, DWORD count) {
    DWORD written = 0;
    return WriteFile(file, data, count, &written, nullptr) && written == count;
}

}  // namespace

HBITMAP ReadBmpPicture(CPictureSource& source) {
    uint8_t fileHeader[kFileHeaderSize];
    if (source.Read(fileHeader, kFileHeaderSize) != kFileHeaderSize || Read16(fileHeader) != kSignature) {
        return nullptr;
    }
    uint32_t declaredSize = Read32(fileHeader + 2);
    uint32_t pixelOffset = Read32(fileHeader + 10);
    int64_t actualSize = source.Size();
    // Keeps the subtraction below from wrapping and limits the allocation to the file's real size.
    // An offset of 54 yields a 40-byte block.
    if (pixelOffset < kFileHeaderSize || actualSize < 0 || static_cast<int64_t>(pixelOffset) > actualSize) {
        return nullptr;
    }
    size_t blockSize = pixelOffset - kFileHeaderSize;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[blockSize == 0 ? 1 : blockSize]);
    if (block == nullptr || source.Read(block.get(), blockSize) != blockSize) {
        return nullptr;
    }
    if (!SizeWithinLimit(block.get(), blockSize)) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return nullptr;
    }
    void* pixels = nullptr;
    HBITMAP bitmap =
        CreateDIBSectionFromBlock(nullptr, block.get(), static_cast<DWORD>(blockSize), DIB_RGB_COLORS, &pixels);
    // The bitmap keeps its own copy of the header.
    block.reset();
    BITMAP description = {};
    if (bitmap == nullptr || pixels == nullptr || GetObjectW(bitmap, sizeof(description), &description) == 0) {
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
        return nullptr;
    }
    int64_t storage = static_cast<int64_t>(description.bmWidthBytes) *
                      (description.bmHeight < 0 ? -static_cast<int64_t>(description.bmHeight) : description.bmHeight);
    // Unsigned arithmetic: a declared size smaller than the offset, such as 0 - 54, wraps to
    // 4294967242, and the bitmap's own storage size then sets the count. The read therefore cannot
    // run past the storage.
    uint32_t wanted = declaredSize - pixelOffset;
    size_t count = static_cast<size_t>(wanted < storage ? wanted : storage);
    if (count > 0) {
        source.Read(pixels, count);
    }
    return bitmap;
}

HBITMAP ReadBmpFile(LPCWSTR path) { return ReadPictureFileWith(path, ReadBmpPicture); }

int WriteBmpFile(const PixelBlock& block, LPCWSTR path) {
    // The smallest row is rounded up to four bytes: 5 pixels at 24 bits need (120 + 31) / 32 * 4 =
    // 16 bytes for 15 of colour.
    if (path == nullptr || block.bits == nullptr || block.width <= 0 || block.height <= 0 ||
        block.bytesPerRow < (static_cast<int64_t>(block.width) * block.bitsPerPixel + 31) / 32 * 4) {
        return 0;
    }
    int64_t pixelBytes = static_cast<int64_t>(block.bytesPerRow) * block.height;
    // The header's size field and WriteFile's count are both 32-bit, so the casts below lose
    // nothing past this check.
    if (pixelBytes + kFileHeaderSize + kInfoHeaderSize > UINT32_MAX) {
        return 0;
    }
    // Fields not set below stay zero, which for the compression field means uncompressed.
    uint8_t headers[kFileHeaderSize + kInfoHeaderSize] = {};
    Write16(headers, kSignature);
    Write32(headers + 2, static_cast<uint32_t>(pixelBytes + kFileHeaderSize + kInfoHeaderSize));
    Write32(headers + 10, kFileHeaderSize + kInfoHeaderSize);
    uint8_t* info = headers + kFileHeaderSize;
    Write32(info, kInfoHeaderSize);
    Write32(info + 4, static_cast<uint32_t>(block.width));
    Write32(info + 8, static_cast<uint32_t>(block.height));
    Write16(info + 12, 1);
    Write16(info + 14, block.bitsPerPixel);
    Write32(info + 24, kPixelsPerMetre);
    Write32(info + 28, kPixelsPerMetre);

    CReplacementFile output(path);
    HANDLE file = output.Create();
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    bool written = WriteAll(file, headers, kFileHeaderSize) && WriteAll(file, info, kInfoHeaderSize) &&
                   WriteAll(file, block.bits, static_cast<DWORD>(pixelBytes));
    if (!written) {
        CloseHandle(file);
        return 0;
    }
    return output.Commit(file) ? 1 : 0;
}

HBITMAP BitmapFromRgbRows(const uint8_t* rgb, int width, int height) {
    HBITMAP bitmap = CreateBlankBitmap(width, height);
    if (bitmap == nullptr) {
        return nullptr;
    }
    BITMAP description = {};
    if (GetObjectW(bitmap, sizeof(description), &description) == 0 || description.bmBits == nullptr) {
        DeleteObject(bitmap);
        return nullptr;
    }
    uint8_t* storage = static_cast<uint8_t*>(description.bmBits);
    size_t sourceRow = static_cast<size_t>(width) * 3;
    for (int i = 0; i < height; ++i) {
        const uint8_t* source = rgb + sourceRow * i;
        // Rows arrive top first but are stored bottom-up: with height 3, row 0 goes to storage row
        // 2. Stepping by bmWidthBytes rather than width * 3 skips the padding at a row's end.
        uint8_t* destination = storage + static_cast<size_t>(height - 1 - i) * description.bmWidthBytes;
        for (int j = 0; j < width; ++j) {
            destination[0] = source[2];
            destination[1] = source[1];
            destination[2] = source[0];
            destination += 3;
            source += 3;
        }
    }
    return bitmap;
}
