// The picker's thumbnail decoder, which reads what any file in a picture
// folder holds: BMP when the bytes start with its signature, else JPEG.
#include "fuzz/fuzz_support.h"
#include "pickers/thumbnail.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool bmp = size >= 2 && data[0] == 'B' && data[1] == 'M';
    if (bmp ? fuzz_support::BmpClaimsALargePicture(data, size) : fuzz_support::JpegClaimsALargePicture(data, size))
        return 0;
    std::u16string path = fuzz_support::WriteDeviceFile(data, size, bmp ? u"\\fuzz.bmp" : u"\\fuzz.jpg");
    HBITMAP thumbnail = platform::pickers::MakeThumbnail(path, 64, 48);
    if (thumbnail) DeleteObject(thumbnail);
    return 0;
}
