#include "fuzz/fuzz_support.h"
#include "imagefile/jpeg_file.h"

namespace {

// Whether a frame header in the bytes claims more than a few million pixels.
// The reader takes such pictures up to its limit and fills what the data
// leaves out, which costs a second or more an input; the size limit itself
// is tested on its own, so the fuzzer skips them and explores the decoder.
bool ClaimsAHugePicture(const uint8_t* data, size_t size) {
    for (size_t i = 0; i + 8 < size; ++i) {
        uint8_t marker = data[i + 1];
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (data[i] != 0xFF || !frame) continue;
        uint32_t height = uint32_t(data[i + 5]) << 8 | data[i + 6];
        uint32_t width = uint32_t(data[i + 7]) << 8 | data[i + 8];
        if (uint64_t(width) * height > (uint64_t{1} << 22)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ClaimsAHugePicture(data, size)) return 0;
    HBITMAP bitmap = ReadJpegFile(fuzz_support::WriteDeviceFile(data, size));
    if (bitmap) DeleteObject(bitmap);
    return 0;
}
