// The PNG reader on bytes in memory.
#include "fuzz/fuzz_picture_bytes.h"
#include "imagefile/png_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::ReadBytesWith(data, size, fuzz_support::PngClaimsALargePicture, ReadPngPicture);
    return 0;
}
