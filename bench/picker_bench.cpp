// Open on a folder of 200 pictures, as the document commands ask for it: the
// file browser finds the shell's thumbnail picker, which shows the folder
// and makes the thumbnails in view; then Back.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "editor/image_surface.h"
#include "imagefile/jpeg_file.h"
#include "platform/windows.h"
#include "shared/file_browser.h"
#include "support/platform/test_device.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 200;
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

// 640 x 480 photo-sized pictures, a different colour each, kept between runs.
fs::path PictureFolder() {
    fs::path folder = fs::temp_directory_path() / ("tintora-picker-bench-" + std::to_string(getuid()));
    if (fs::exists(folder / ("p" + std::to_string(kPictures - 1) + ".jpg"))) return folder;
    fs::create_directories(folder);
    testing_support::TestDevice device("smartphone", {{u"\\Bench", folder}});
    for (int n = 0; n < kPictures; ++n) {
        PixelBlock block = bench_support::NewBlock(kPictureWidth, kPictureHeight, [n](int x, int y, uint8_t* bgr) {
            bgr[0] = static_cast<uint8_t>(x + n * 7);
            bgr[1] = static_cast<uint8_t>(y + n * 13);
            bgr[2] = static_cast<uint8_t>((x ^ y) + n);
        });
        std::u16string name = u"\\Bench\\p" + platform::Utf8ToWide(std::to_string(n)) + u".jpg";
        WriteJpegFile(block, name.c_str());
    }
    return folder;
}

void BM_ThumbnailPickerOpen200(benchmark::State& state) {
    fs::path folder = PictureFolder();
    testing_support::TestDevice device("smartphone", {{u"\\My Documents\\My Pictures", folder}});
    WCHAR file[MAX_PATH] = {};
    for (auto _ : state) {
        OPENFILENAMEW request = {};
        request.lStructSize = 76;
        request.nFilterIndex = 1;
        request.lpstrFile = file;
        request.nMaxFile = MAX_PATH;
        request.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        device.input().QueueKey(VK_ESCAPE);
        benchmark::DoNotOptimize(CFileBrowser::ShowOpen(request));
    }
}
BENCHMARK(BM_ThumbnailPickerOpen200)->Unit(benchmark::kMillisecond);

}  // namespace
