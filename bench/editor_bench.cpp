// The editor's hot paths: a cursor step with its refresh, a held arrow key
// drawing a wide stroke, placing a large paste block.
#include <benchmark/benchmark.h>


#include <filesystem>
#include <memory>
#include <string>

#include "editor/canvas_editor.h"
#include "editor/canvas_editor_probe.h"
#include "platform/device.h"
#include "platform/windows.h"
#include "support/platform/test_device.h"

namespace {

LRESULT BenchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// A device, a window with a client area of the phone's screen and an editor
// laid out in it with a picture of the given size.
class EditorBench {
public:
    EditorBench(int pictureWidth, int pictureHeight) {
        device_ = std::make_unique<testing_support::TestDevice>();
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = BenchWindowProc;
        windowClass.lpszClassName = u"EditorBenchWindow";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, u"EditorBenchWindow", u"bench", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr,
                                  nullptr, nullptr, nullptr);
        editor_ = std::make_unique<CCanvasEditor>();
        for (int type = 0; type < 5; ++type) editor_->AddToolboxItem(type, nullptr, nullptr, 0);
        editor_->Layout(window_);
        editor_->NewPicture(pictureWidth, pictureHeight);
        editor_->SetCursorWrap(true);
    }
    ~EditorBench() {
        editor_.reset();
        DestroyWindow(window_);
        device_.reset();
    }
    CCanvasEditor& editor() { return *editor_; }

private:
    std::unique_ptr<testing_support::TestDevice> device_;
    HWND window_ = nullptr;
    std::unique_ptr<CCanvasEditor> editor_;
};

void BM_CursorStepPartialRefresh(benchmark::State& state) {
    EditorBench bench(240, 320);
    CCanvasEditor& editor = bench.editor();
    CanvasEditorProbe own(editor);
    editor.SelectTool(kToolPen);
    own.cursorX = 100;
    own.cursorY = 100;
    int direction = 1;
    for (auto _ : state) {
        editor.MoveCursor(direction, 0);
        direction = -direction;
    }
}
BENCHMARK(BM_CursorStepPartialRefresh);

void BM_CursorStepWholeRefresh(benchmark::State& state) {
    EditorBench bench(240, 320);
    CCanvasEditor& editor = bench.editor();
    CanvasEditorProbe own(editor);
    editor.SelectTool(kToolPen);
    own.cursorX = 100;
    own.cursorY = 100;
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
    EditorBench bench(1024, 768);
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
    EditorBench bench(1024, 768);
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
