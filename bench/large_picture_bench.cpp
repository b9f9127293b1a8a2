// Pictures far larger than the screen (8000 x 6000): reading them, beside
// the JPEG library's own decompressor and a plain copy of the BMP, and a
// held arrow scrolling the view across one.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/canvas_editor.h"
#include "editor/image_surface.h"
#include "imagefile/bmp_file.h"
#include "imagefile/jpeg_file.h"
#include "platform/device.h"
#include "platform/windows.h"
#include "bench/run_tool.h"
#include "support/platform/test_device.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;

// Smooth gradients with a fine grid: a JPEG of it is neither trivial nor
// all noise.
PixelBlock MakeLargePicture() {
    PixelBlock block{};
    block.width = kWidth;
    block.height = kHeight;
    block.bytesPerRow = (24 * kWidth + 31) / 32 * 4;
    block.bitsPerPixel = 24;
    block.bits = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(block.bytesPerRow) * kHeight));
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = block.bits + static_cast<size_t>(y) * block.bytesPerRow;
        for (int x = 0; x < kWidth; ++x) {
            bool grid = x % 64 == 0 || y % 64 == 0;
            row[3 * x] = static_cast<uint8_t>(grid ? 0 : x * 255 / kWidth);
            row[3 * x + 1] = static_cast<uint8_t>(grid ? 0 : y * 255 / kHeight);
            row[3 * x + 2] = static_cast<uint8_t>(grid ? 0 : (x + y) & 0xFF);
        }
    }
    return block;
}

LRESULT BenchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// A device whose "\Large" folder holds large.jpg and large.bmp, made on
// first use and kept between runs, and a phone-sized window for an editor.
class LargeBench {
public:
    LargeBench() {
        folder_ = fs::temp_directory_path() / ("tintora-large-bench-" + std::to_string(getuid()));
        fs::create_directories(folder_);
        device_ = std::make_unique<testing_support::TestDevice>(
            "smartphone", std::vector<platform::Mount>{{u"\\Large", folder_}});
        if (!fs::exists(folder_ / "large.jpg") || !fs::exists(folder_ / "large.bmp")) {
            PixelBlock picture = MakeLargePicture();
            WriteJpegFile(picture, u"\\Large\\large.jpg");
            WriteBmpFile(picture, u"\\Large\\large.bmp");
            std::free(picture.bits);
        }
    }
    ~LargeBench() {
        editor_.reset();
        if (window_) DestroyWindow(window_);
        device_.reset();
    }
    fs::path Host(const char* name) const { return folder_ / name; }

    // An editor in a 240 x 320 window showing the large BMP.
    CCanvasEditor& Editor() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = BenchWindowProc;
        windowClass.lpszClassName = u"LargeBenchWindow";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, u"LargeBenchWindow", u"bench", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr,
                                  nullptr, nullptr, nullptr);
        editor_ = std::make_unique<CCanvasEditor>();
        for (int type = 0; type < 5; ++type) editor_->AddToolboxItem(type, nullptr, nullptr, 0);
        editor_->Layout(window_);
        editor_->NewPicture(240, 320);
        editor_->picture.AttachBitmap(ReadBmpFile(u"\\Large\\large.bmp"));
        editor_->SetCursorWrap(true);
        return *editor_;
    }

private:
    fs::path folder_;
    std::unique_ptr<testing_support::TestDevice> device_;
    HWND window_ = nullptr;
    std::unique_ptr<CCanvasEditor> editor_;
};

void BM_ReadJpegFile8000x6000(benchmark::State& state) {
    LargeBench bench;
    for (auto _ : state) {
        HBITMAP bitmap = ReadJpegFile(u"\\Large\\large.jpg");
        if (bitmap == nullptr) state.SkipWithError("the picture did not load");
        DeleteObject(bitmap);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ReadJpegFile8000x6000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The library's decompressor, a whole process, writing the picture as a PPM.
void BM_ReadJpegFile8000x6000_Reference_djpeg(benchmark::State& state) {
    LargeBench bench;
    for (auto _ : state) {
        if (!RunTool({"/usr/bin/djpeg", bench.Host("large.jpg").string()}, bench.Host("djpeg-out.ppm")))
            state.SkipWithError("djpeg failed");
    }
}
BENCHMARK(BM_ReadJpegFile8000x6000_Reference_djpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBmpFile8000x6000(benchmark::State& state) {
    LargeBench bench;
    for (auto _ : state) {
        HBITMAP bitmap = ReadBmpFile(u"\\Large\\large.bmp");
        if (bitmap == nullptr) state.SkipWithError("the picture did not load");
        DeleteObject(bitmap);
    }
    state.SetBytesProcessed(state.iterations() * (static_cast<int64_t>(kWidth) * 3 * kHeight + 54));
}
BENCHMARK(BM_ReadBmpFile8000x6000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A plain copy of the same file: every byte read and written once.
void BM_ReadBmpFile8000x6000_Reference_cat(benchmark::State& state) {
    LargeBench bench;
    for (auto _ : state) {
        if (!RunTool({"/bin/cat", bench.Host("large.bmp").string()}, bench.Host("cat-out.bmp")))
            state.SkipWithError("cat failed");
    }
}
BENCHMARK(BM_ReadBmpFile8000x6000_Reference_cat)->Unit(benchmark::kMillisecond)->UseRealTime();

// One key-down of a held arrow at full speed (6 pixels), pen up, on the
// 8000 x 6000 picture: the view scrolls at its edge and the cursor wraps at
// the picture's, so the figure is the mean over a whole sweep.
void BM_HeldArrowScroll8000x6000(benchmark::State& state) {
    LargeBench bench;
    CCanvasEditor& editor = bench.Editor();
    editor.SelectTool(kToolPen);
    int dx = static_cast<int>(state.range(0));
    int dy = static_cast<int>(state.range(1));
    for (auto _ : state) editor.MoveCursor(dx, dy);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeldArrowScroll8000x6000)->ArgNames({"dx", "dy"})->Args({6, 0})->Args({0, 6});

}  // namespace
