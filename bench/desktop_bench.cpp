// What the desktop window adds to a key press: the keypad drawn again (a
// press, a release or a hover changes it) at zoom 1 and 3, and one input
// written to a session recording (a held key's repeat rewrites its line).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "platform/backend/keypad/keypad.h"
#include "platform/backend/record/session_recorder.h"
#include "platform/user.h"
#include "support/platform/test_device.h"

namespace {

void BM_KeypadDraw(benchmark::State& state) {
    testing_support::TestDevice device;
    platform::keypad::Keypad pad(device.device().profile());
    pad.SetSoftKeyLabels(u"Save", u"Menu");
    const int zoom = int(state.range(0));
    std::vector<uint32_t> pixels(size_t(pad.width() * zoom) * size_t(pad.height() * zoom));
    int button = 0;
    for (auto _ : state) {
        pad.SetPressed(button);
        button = (button + 1) % int(pad.buttons().size());
        pad.Draw(pixels, zoom);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_KeypadDraw)->ArgName("zoom")->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_RecordHeldKeyRepeat(benchmark::State& state) {
    const std::filesystem::path dir = testing_support::MakeTempDir("tintora-bench-record");
    std::string error;
    auto recorder = platform::SessionRecorder::Create(dir / "session.txt", "", "", &error);
    platform::InputEvent e;
    e.kind = platform::InputEvent::Kind::KeyDown;
    e.key = VK_RIGHT;
    int64_t repeats = 0;
    for (auto _ : state) {
        e.repeat = repeats % 1000 != 0;
        recorder->Record(e);
        ++repeats;
    }
    state.SetItemsProcessed(repeats);
    recorder.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_RecordHeldKeyRepeat);

}  // namespace
