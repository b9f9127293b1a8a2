#include <algorithm>
#include <cstring>
#include <iterator>

#include "fuzz/fuzz_support.h"
#include "imagefile/bmp_file.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kHeaderSizes[] = {12, 40, 52, 56, 108, 124};

void Put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fuzz_support::BmpClaimsALargePicture(data, size)) return 0;
    HBITMAP bitmap = ReadBmpFile(fuzz_support::WriteDeviceFile(data, size));
    if (bitmap) DeleteObject(bitmap);
    return 0;
}

// Every mutation keeps the file header sound: the signature, and mostly an
// offset to the pixels just past a header block of a size the platform
// knows, so that even without seeds the runs reach the header block and
// the pixels rather than stopping at the first two bytes.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    uint32_t headerSize = kHeaderSizes[seed % std::size(kHeaderSizes)];
    if (maxSize < kFileHeaderSize + headerSize) return size;
    if (size < kFileHeaderSize + headerSize) {
        std::memset(data + size, 0, kFileHeaderSize + headerSize - size);
        size = kFileHeaderSize + headerSize;
        Put32(data + kFileHeaderSize, headerSize);
    }
    data[0] = 'B';
    data[1] = 'M';
    if (seed % 8 != 0) {
        uint32_t declared = 0;
        std::memcpy(&declared, data + kFileHeaderSize, sizeof declared);
        bool known = std::find(std::begin(kHeaderSizes), std::end(kHeaderSizes), declared) != std::end(kHeaderSizes);
        uint32_t block = known && kFileHeaderSize + declared <= size ? declared : headerSize;
        if (!known) Put32(data + kFileHeaderSize, block);
        Put32(data + 10, static_cast<uint32_t>(std::min(size, kFileHeaderSize + block + (seed >> 3) % 1024)));
    }
    return size;
}
