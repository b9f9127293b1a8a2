// The choosers' drawing: laying out the colour grid (drawn in advance), a
// whole redraw of the colour chooser and of the pen width chooser, on an
// off-screen 24-bit surface of the work area's size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "dialogs/color_chooser.h"
#include "dialogs/pen_width_chooser.h"
#include "platform/device.h"
#include "platform/windows.h"
#include "support/platform/test_device.h"

namespace {

constexpr RECT kClient = {0, 0, 240, 266};

class ChooserBench {
public:
    ChooserBench() {
        device_ = std::make_unique<testing_support::TestDevice>();
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kClient.right;
        info.bmiHeader.biHeight = kClient.bottom;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~ChooserBench() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        device_.reset();
    }
    HDC dc() const { return dc_; }

private:
    std::unique_ptr<testing_support::TestDevice> device_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

void BM_ColorChooserLayout(benchmark::State& state) {
    ChooserBench bench;
    CColorChooser chooser(nullptr, 0);
    chooser.FillPalette();
    for (auto _ : state) chooser.Layout(bench.dc(), kClient);
}
BENCHMARK(BM_ColorChooserLayout);

void BM_ColorChooserDraw(benchmark::State& state) {
    ChooserBench bench;
    CColorChooser chooser(nullptr, 0);
    chooser.FillPalette();
    chooser.Layout(bench.dc(), kClient);
    int cell = 0;
    for (auto _ : state) {
        chooser.selected = cell;
        cell = (cell + 1) % CColorChooser::kCellCount;
        chooser.Draw(bench.dc());
    }
}
BENCHMARK(BM_ColorChooserDraw);

void BM_PenWidthChooserDraw(benchmark::State& state) {
    ChooserBench bench;
    CPenWidthChooser chooser(nullptr, 3);
    chooser.Layout(kClient, 8);
    for (auto _ : state) chooser.Draw(bench.dc());
}
BENCHMARK(BM_PenWidthChooserDraw);

}  // namespace
