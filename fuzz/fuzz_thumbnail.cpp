// The picker's thumbnail decoder, which reads what any file in a picture
// folder holds, by its first bytes: BMP, PNG, GIF or JPEG.
#include "fuzz/fuzz_support.h"
#include "pickers/thumbnail.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto starts = [&](const char* signature) {
        return size >= 2 && data[0] == uint8_t(signature[0]) && data[1] == uint8_t(signature[1]);
    };
    bool large = starts("BM")      ? fuzz_support::BmpClaimsALargePicture(data, size)
                 : starts("\x89P") ? fuzz_support::PngClaimsALargePicture(data, size)
                 : starts("GI")    ? fuzz_support::GifClaimsALargePicture(data, size)
                                   : fuzz_support::JpegClaimsALargePicture(data, size);
    if (large) return 0;
    std::u16string path = fuzz_support::WriteDeviceFile(data, size, u"\\fuzz.jpg");
    HBITMAP thumbnail = platform::pickers::MakeThumbnail(path, 64, 48);
    if (thumbnail) DeleteObject(thumbnail);
    return 0;
}
