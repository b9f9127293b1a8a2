#include "fuzz/fuzz_support.h"
#include "imagefile/bmp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HBITMAP bitmap = ReadBmpFile(fuzz_support::WriteDeviceFile(data, size));
    if (bitmap) DeleteObject(bitmap);
    return 0;
}
