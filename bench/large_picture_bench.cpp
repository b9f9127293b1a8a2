// Pictures far larger than the screen (8000 x 6000): reading them, beside
// the JPEG library's own decompressor and a plain copy of the BMP, and a
// held arrow scrolling the view across one.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_support.h"
#include "bench/run_tool.h"
#include "editor/canvas_editor.h"
#include "editor/image_surface.h"
#include "imagefile/bmp_file.h"
#include "imagefile/jpeg_file.h"
#include "platform/windows.h"

namespace {

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;

// A device whose "\\Large" folder holds large.jpg and large.bmp, views of
// the photo-like scene made on first use and kept between runs.
class LargeBench {
public:
    LargeBench() {
        if (!folder_.Holds({"large.jpg", "large.bmp"})) {
            PixelBlock picture = bench_support::PhotoBlock(kWidth, kHeight);
            WriteJpegFile(picture, u"\\Large\\large.jpg");
            WriteBmpFile(picture, u"\\Large\\large.bmp");
        }
    }
    std::filesystem::path Host(const char* name) const { return folder_.Host(name); }

private:
    bench_support::PictureFolder folder_{"large-photo", u"\\Large"};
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
    bench_support::EditorBench view(240, 320);
    CCanvasEditor& editor = view.editor();
    editor.picture.AttachBitmap(ReadBmpFile(u"\\Large\\large.bmp"));
    editor.SelectTool(kToolPen);
    int dx = static_cast<int>(state.range(0));
    int dy = static_cast<int>(state.range(1));
    for (auto _ : state) editor.MoveCursor(dx, dy);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeldArrowScroll8000x6000)->ArgNames({"dx", "dy"})->Args({6, 0})->Args({0, 6});

}  // namespace
