// The editor's hot paths: a cursor step with its refresh, a held arrow key
// drawing a wide stroke, placing a large paste block.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "editor/canvas_editor.h"
#include "editor/canvas_editor_probe.h"
#include "platform/windows.h"
#include "support/platform/test_device.h"

namespace {

// An editor in a phone-sized window on a throw-away device.
struct EditorOnDevice {
    EditorOnDevice(int pictureWidth, int pictureHeight) : view(pictureWidth, pictureHeight) {}
    CCanvasEditor& editor() { return view.editor(); }
    // The editor with the Pen chosen and the cursor at (x, y).
    CCanvasEditor& PenAt(int x, int y) {
        CCanvasEditor& editor = view.editor();
        CanvasEditorProbe own(editor);
        editor.SelectTool(kToolPen);
        own.cursorX = x;
        own.cursorY = y;
        return editor;
    }
    testing_support::TestDevice device;
    bench_support::EditorBench view;
};

void BM_CursorStepPartialRefresh(benchmark::State& state) {
    EditorOnDevice bench(240, 320);
    CCanvasEditor& editor = bench.PenAt(100, 100);
    int direction = 1;
    for (auto _ : state) {
        editor.MoveCursor(direction, 0);
        direction = -direction;
    }
}
BENCHMARK(BM_CursorStepPartialRefresh);

void BM_CursorStepWholeRefresh(benchmark::State& state) {
    EditorOnDevice bench(240, 320);
    CCanvasEditor& editor = bench.PenAt(100, 100);
    int direction = 1;
    for (auto _ : state) {
        editor.MoveDrawingCursor(direction, 0, editor.ViewRect());
        editor.RefreshAroundCursor(true);
        direction = -direction;
    }
}
BENCHMARK(BM_CursorStepWholeRefresh);

// One key-down of a held arrow key: the step the accelerator gives after a
// long run (6 pixels), a segment of an 8-pixel pen, the refresh; the cursor
// scrolls and wraps across a 1024 x 768 picture.
void BM_HeldArrowPenDownWidth8(benchmark::State& state) {
    EditorOnDevice bench(1024, 768);
    CCanvasEditor& editor = bench.editor();
    CanvasEditorProbe own(editor);
    editor.SelectTool(kToolPen);
    editor.picture.penWidth = 8;
    own.cursorY = 100;
    editor.SetActive(true);
    for (auto _ : state) editor.MoveCursor(6, 0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeldArrowPenDownWidth8);

void BM_CommitPaste200(benchmark::State& state) {
    EditorOnDevice bench(1024, 768);
    CCanvasEditor& editor = bench.editor();
    CanvasEditorProbe own(editor);
    own.pasteBuffer.AttachBitmap(CreateBlankBitmap(200, 200));
    own.pasteBuffer.FillRect(0, 0, 200, 200, RGB(200, 30, 30));
    own.cursorX = 20;
    own.cursorY = 20;
    for (auto _ : state) {
        editor.SetPasteMode(true);
        editor.SetActive(true);
    }
    state.SetBytesProcessed(state.iterations() * 200 * 200 * 3);
}
BENCHMARK(BM_CommitPaste200);

}  // namespace
