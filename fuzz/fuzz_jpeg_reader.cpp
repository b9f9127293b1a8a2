/*
 * Feeds arbitrary bytes to the JPEG reader, skipping large claimed sizes and deleting any bitmap
 * it returns.
 */
#include "fuzz/fuzz_support.h"
#include "imagefile/jpeg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fuzz_support::JpegClaimsALargePicture(data, size)) return 0;
    HBITMAP bitmap = ReadJpegFile(fuzz_support::WriteDeviceFile(data, size));
    if (bitmap) DeleteObject(bitmap);
    return 0;
}
