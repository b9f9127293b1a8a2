// The choosers' drawing: laying out the colour grid (drawn in advance), a
// whole redraw of the colour chooser and of the pen width chooser, on an
// off-screen 24-bit surface of the work area's size.
#include <benchmark/benchmark.h>

#include "dialogs/color_chooser.h"
#include "dialogs/pen_width_chooser.h"
#include "platform/windows.h"
#include "support/offscreen_surface.h"
#include "support/platform/test_device.h"

namespace {

constexpr RECT kClient = {0, 0, 240, 266};

// The choosers draw on a white surface of the client's size on a throw-away
// device.
class ChooserBench {
public:
    HDC dc() const { return surface_.dc(); }

private:
    testing_support::TestDevice device_;
    testing_support::OffscreenSurface surface_{kClient.right, kClient.bottom};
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
