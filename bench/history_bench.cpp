// The history's costs: the held-arrow step with the pen down while the view
// scrolls across a 4000 x 3000 picture, with each stroke keeping the squares
// it crosses; taking a stroke back and doing it again; taking back and doing
// again a 4000 x 3000 picture handed in, the window redrawn each time.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_support.h"
#include "editor/canvas_editor.h"
#include "imagefile/bmp_file.h"
#include "platform/windows.h"
#include "tests/editor/canvas_editor_probe.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// Held-arrow key-downs of one stroke: a long held arrow, then pen up and
// down again, so that strokes keep beginning and their squares are taken.
constexpr int kStepsAStroke = 400;

// What a person sees after an undo or a redo: the whole window drawn again.
void Redraw(CCanvasEditor& editor) {
    HDC dc = GetDC(editor.window);
    editor.DrawWindow(dc);
    ReleaseDC(editor.window, dc);
}

// The step last made taken back and done again, over and over: an item is
// one of the two, with the window drawn after it.
void UndoAndRedo(benchmark::State& state, CCanvasEditor& editor) {
    for (auto _ : state) {
        editor.Undo();
        Redraw(editor);
        editor.Redo();
        Redraw(editor);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// The photo-like 4000 x 3000 picture opened in an editor with the pen at
// width 8, made on first use and kept between runs.
class HistoryBench {
public:
    explicit HistoryBench(benchmark::State& state) {
        if (!folder_.Holds({"photo.bmp"}))
            WriteBmpFile(bench_support::PhotoBlock(kWidth, kHeight), u"\\History\\photo.bmp");
        view_ = std::make_unique<bench_support::EditorBench>(240, 320);
        if (editor().OpenPath(CTextString(u"\\History\\photo.bmp")) != 0)
            state.SkipWithError("the picture did not load");
        editor().SelectTool(kToolPen);
        editor().picture.penWidth = 8;
    }
    CCanvasEditor& editor() { return view_->editor(); }

private:
    bench_support::PictureFolder folder_{"history-photo", u"\\History"};
    std::unique_ptr<bench_support::EditorBench> view_;
};

// One key-down of a held arrow at full speed (6 pixels) with the pen down
// at width 8: the segment, the squares it reaches first kept, the refresh,
// the view scrolling at its edge and the cursor wrapping at the picture's.
void BM_HeldArrowPenDownScroll4000x3000(benchmark::State& state) {
    HistoryBench bench(state);
    CCanvasEditor& editor = bench.editor();
    const int dx = static_cast<int>(state.range(0));
    const int dy = static_cast<int>(state.range(1));
    int steps = 0;
    for (auto _ : state) {
        if (steps++ % kStepsAStroke == 0) {
            editor.SetActive(false);
            editor.SetActive(true);
        }
        editor.MoveCursor(dx, dy);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["history_mib"] = static_cast<double>(CanvasEditorProbe(editor).history.Bytes()) / (1 << 20);
}
BENCHMARK(BM_HeldArrowPenDownScroll4000x3000)->ArgNames({"dx", "dy"})->Args({6, 0})->Args({0, 6});

// A stroke of 100 held-arrow steps (600 pixels, width 8, across the view's
// edge so that it scrolls) taken back and done again: one item is one of
// the two, the window redrawn after it.
void BM_UndoRedoStroke(benchmark::State& state) {
    HistoryBench bench(state);
    CCanvasEditor& editor = bench.editor();
    editor.SetActive(true);
    for (int i = 0; i < 100; ++i) editor.MoveCursor(6, 1);
    editor.SetActive(false);
    UndoAndRedo(state, editor);
}
BENCHMARK(BM_UndoRedoStroke)->UseRealTime();

// The 4000 x 3000 picture handed in over a 240 x 291 one, taken back and
// handed in again: one item is one of the two, the window redrawn after it.
void BM_UndoRedoHandOver4000x3000(benchmark::State& state) {
    HistoryBench bench(state);
    CCanvasEditor& editor = bench.editor();
    UndoAndRedo(state, editor);
}
BENCHMARK(BM_UndoRedoHandOver4000x3000)->UseRealTime();

}  // namespace
