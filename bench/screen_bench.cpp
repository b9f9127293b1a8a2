// Screen composition: one headless 240 x 320 screen from a full-screen
// window, the title strip and the soft-key bar, with and without an open
// popup menu.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/internal/windowing.h"
#include "platform/windows.h"
#include "support/platform/test_device.h"

namespace {

// Leaves painting to the default handling, so the window shows just its class's white background
// brush and costs the composition little of its own.
LRESULT ScreenBenchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

class ScreenBench {
public:
    ScreenBench() {
        // The device comes first because the window, menu and soft-key calls below run on it.
        device_ = std::make_unique<testing_support::TestDevice>();
        WNDCLASSW wc{};
        wc.lpfnWndProc = ScreenBenchProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = u"ScreenBenchWindow";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, u"ScreenBenchWindow", u"Tintora", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        menu_ = CreatePopupMenu();
        const char16_t* items[] = {u"File", u"Edit", u"Tools", u"Options", u"Help"};
        for (UINT i = 0; i < 5; ++i) AppendMenuW(menu_, MF_STRING, 100 + i, items[i]);
        // The first key carries a command number and no menu; the second has no command and opens
        // menu_.
        platform::user::SoftKey keys[] = {{40025, u"Save", nullptr}, {0, u"Menu", menu_}};
        platform::user::CreateSoftKeyBar(window_, keys);
        // Handles what creating the window and bar left queued, so that work does not fall into
        // the timed loop.
        platform::user::RunUntilIdle();
    }
    ~ScreenBench() { device_.reset(); }

    // Presses F2, the key code of the second soft key, which holds the menu. Call it once the
    // constructor has built the bar.
    void OpenMenu() {
        platform::InputEvent e;
        e.kind = platform::InputEvent::Kind::KeyDown;
        e.key = VK_F2;
        platform::user::DeliverInput(e);
    }

private:
    std::unique_ptr<testing_support::TestDevice> device_;
    HWND window_ = nullptr;
    HMENU menu_ = nullptr;
};

void BM_ComposeScreen(benchmark::State& state) {
    ScreenBench bench;
    for (auto _ : state) benchmark::DoNotOptimize(platform::ComposeScreen().pixels.data());
}
BENCHMARK(BM_ComposeScreen);

void BM_ComposeScreenWithMenu(benchmark::State& state) {
    ScreenBench bench;
    // Opened once, ahead of the loop: the figure covers composing a screen with the menu showing,
    // not opening it.
    bench.OpenMenu();
    for (auto _ : state) benchmark::DoNotOptimize(platform::ComposeScreen().pixels.data());
}
BENCHMARK(BM_ComposeScreenWithMenu);

}  // namespace
