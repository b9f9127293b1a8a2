#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "imagefile/image_types.h"
#include "imagefile/text_string.h"
#include "shared/file_browser.h"

namespace {

std::u16string WideOf(CTextString& s) {
    LPCWSTR wide = s.GetWide();
    return wide ? std::u16string(wide) : std::u16string();
}

// Buffers of exactly MAX_PATH units on the heap, so a write past one is seen.
void CheckSplitPath(const std::u16string& path) {
    auto drive = std::make_unique<WCHAR[]>(MAX_PATH);
    auto folder = std::make_unique<WCHAR[]>(MAX_PATH);
    auto name = std::make_unique<WCHAR[]>(MAX_PATH);
    auto extension = std::make_unique<WCHAR[]>(MAX_PATH);
    SplitPath(path.c_str(), drive.get(), folder.get(), name.get(), extension.get());
    if (path.size() >= MAX_PATH) return;
    std::u16string head = std::u16string(drive.get()) + folder.get() + name.get();
    std::u16string withExtension = head + u"." + extension.get();
    if (path != withExtension && (extension[0] != 0 || path != head)) std::abort();
}

}  // namespace

// The first byte picks the separator; the rest is a path of UTF-16 units up
// to the first NUL. The two sides of a split put back together must give
// the path again, whatever characters it holds, and so must the four parts
// of SplitPath.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static constexpr char kSeparators[] = {'.', '\\', '/'};
    char separator = kSeparators[data[0] % 3];
    std::u16string path;
    for (size_t i = 1; i + 1 < size; i += 2) {
        char16_t unit = char16_t(data[i] | (data[i + 1] << 8));
        if (unit == 0) break;
        path.push_back(unit);
    }
    CTextString whole(path.c_str());
    CTextString before = whole.SplitAtLast(separator, true);
    CTextString after = whole.SplitAtLast(separator, false);
    size_t at = path.rfind(char16_t(separator));
    if (at == std::u16string::npos) {
        if (WideOf(before) != path || WideOf(after) != path) std::abort();
    } else if (WideOf(before) + char16_t(separator) + WideOf(after) != path) {
        std::abort();
    }
    CheckSplitPath(path);
    int type = ImageTypeFromPath(whole);
    if (type != IMAGE_TYPE_UNKNOWN && (type < IMAGE_TYPE_BMP || type > IMAGE_TYPE_GIF)) std::abort();
    return 0;
}
