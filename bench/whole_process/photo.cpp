// Writes a view of the photo-like scene as a binary PPM on standard output.
//
// tintora_photo WIDTH HEIGHT [LEFT TOP]: the view of that size whose top-left
// corner is (LEFT, TOP) of one endless scene, so crops of it differ.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "photo_scene.h"

namespace {

bool Number(std::string_view text, int64_t low, int64_t* out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size() && *out >= low;
}

}  // namespace

int main(int argc, char** argv) {
    int64_t width = 0, height = 0, left = 0, top = 0;
    if ((argc != 3 && argc != 5) || !Number(argv[1], 1, &width) || !Number(argv[2], 1, &height) ||
        (argc == 5 && (!Number(argv[3], 0, &left) || !Number(argv[4], 0, &top)))) {
        std::fputs("usage: tintora_photo WIDTH HEIGHT [LEFT TOP] > picture.ppm\n", stderr);
        return 2;
    }
    std::printf("P6\n%lld %lld\n255\n", static_cast<long long>(width), static_cast<long long>(height));
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) PhotoScenePixel(left + x, top + y, row.data() + 3 * x);
        if (std::fwrite(row.data(), 1, row.size(), stdout) != row.size()) return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
