// A program's picture reader on the fuzzer's bytes in memory, as a picture
// from the clipboard reaches it.
#pragma once

#include "fuzz/fuzz_support.h"
#include "imagefile/picture_source.h"
#include "platform/windows.h"

namespace fuzz_support {

// One format's reader on the bytes, unless they claim a large picture.
inline void ReadBytesWith(const uint8_t* data, size_t size, bool (*claimsALargePicture)(const uint8_t*, size_t),
                          HBITMAP (*read)(CPictureSource& source)) {
    if (claimsALargePicture(data, size)) return;
    FuzzDevice();
    CPictureSource source(data, size);
    HBITMAP bitmap = read(source);
    if (bitmap) DeleteObject(bitmap);
}

}  // namespace fuzz_support
