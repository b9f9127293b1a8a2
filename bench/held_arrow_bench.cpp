// One step of a held arrow key as the program takes it: the real main window
// and message loop, a key-down repeat of the right arrow through the
// accelerator, an 8-pixel pen segment and its refresh, scrolling at the
// view's edge and wrapping at the picture's, and the screen composed before
// the next key is waited for. Only the backend is the benchmark's own: it
// hands out the keys and counts the steps.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/globals.h"
#include "app/main_window.h"
#include "bench/bench_support.h"
#include "editor/image_surface.h"
#include "imagefile/bmp_file.h"
#include "platform/device.h"
#include "platform/resource.h"
#include "platform/windows.h"
#include "resources/module.h"
#include "support/platform/test_device.h"

namespace {

constexpr int kPictureWidth = 1024;
constexpr int kPictureHeight = 768;
constexpr DWORD kPenWidth = 8;
constexpr uint8_t kGrey = 200;
// The steps of one run: the program's globals live once per process, so
// the benchmark runs once, for a fixed count.
constexpr int kSteps = 20000;

platform::InputEvent Key(platform::InputEvent::Kind kind, int key, bool repeat) {
    platform::InputEvent e;
    e.kind = kind;
    e.key = key;
    e.repeat = repeat;
    return e;
}

// Puts the pen down, then holds the right arrow: one key-down repeat per
// step of the benchmark, then the end of input, which closes the program.
class HeldArrowBackend final : public platform::Backend {
public:
    explicit HeldArrowBackend(benchmark::State& state) : state_(state) {}

    void Present(const platform::ScreenImage& screen) override { benchmark::DoNotOptimize(screen.pixels.data()); }

    bool NextEvent(platform::InputEvent& event, int) override {
        using Kind = platform::InputEvent::Kind;
        switch (sent_++) {
        case 0:
            event = Key(Kind::KeyDown, VK_RETURN, false);
            return true;
        case 1:
            event = Key(Kind::KeyUp, VK_RETURN, false);
            return true;
        case 2:
            event = Key(Kind::KeyDown, VK_RIGHT, false);
            return true;
        default:
            break;
        }
        event = state_.KeepRunning() ? Key(Kind::KeyDown, VK_RIGHT, true) : platform::InputEvent{};
        return true;
    }

private:
    benchmark::State& state_;
    int sent_ = 0;
};

void BM_HeldArrowStepOfTheProgram(benchmark::State& state) {
    testing_support::TestDevice device;
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Brivok\\Tintora\\2.0", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    RegSetValueExW(key, u"Pen Size", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kPenWidth), sizeof kPenWidth);
    RegCloseKey(key);
    PixelBlock block = bench_support::NewBlock(kPictureWidth, kPictureHeight,
                                               [](int, int, uint8_t* bgr) { bgr[0] = bgr[1] = bgr[2] = kGrey; });
    const char16_t path[] = u"\\My Documents\\held.bmp";
    WriteBmpFile(block, path);

    device.device().SetBackend(std::make_unique<HeldArrowBackend>(state));
    HINSTANCE instance = platform::RegisterModule(tintora::kModule);
    if (!InitInstance(instance, SW_SHOW, path)) {
        state.SkipWithError("the program did not start");
        return;
    }
    if (g_editor.picture.width != kPictureWidth || g_editor.picture.penWidth != static_cast<int>(kPenWidth))
        state.SkipWithError("the picture or the pen width did not take");
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeldArrowStepOfTheProgram)->Iterations(kSteps)->Repetitions(1)->UseRealTime();

}  // namespace
