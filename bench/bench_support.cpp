/*
 * Builds the fixtures the benchmarks run on: pixel blocks filled through a callback, a device over
 * a host folder, and an editor in a real window. PhotoBlock is NewBlock with the scene as its
 * fill. EditorBench creates its window on the current device, so a device must exist first and
 * outlive it.
 */
#include "bench/bench_support.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "photo_scene.h"
#include "platform/device.h"

namespace bench_support {

namespace {

constexpr int kWindowWidth = 240;
constexpr int kWindowHeight = 320;
constexpr int kToolboxItems = 5;

LRESULT BenchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

PixelBlock NewBlock(int width, int height, const std::function<void(int, int, uint8_t*)>& fill) {
    PixelBlock block{};
    block.width = width;
    block.height = height;
    // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes, and (120 + 31) / 32 * 4
    // gives 16.
    block.bytesPerRow = (24 * width + 31) / 32 * 4;
    block.bitsPerPixel = 24;
    block.storage = std::make_unique<uint8_t[]>(static_cast<size_t>(block.bytesPerRow) * height);
    block.bits = block.storage.get();
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up: with height 3, y = 0 is written to the third row in memory.
        uint8_t* row = block.bits + static_cast<size_t>(height - 1 - y) * block.bytesPerRow;
        for (int x = 0; x < width; ++x) fill(x, y, row + 3 * x);
    }
    return block;
}

PixelBlock PhotoBlock(int width, int height) {
    return NewBlock(width, height, [](int x, int y, uint8_t* bgr) {
        uint8_t rgb[3];
        PhotoScenePixel(x, y, rgb);
        // The scene yields red first, while the block holds blue first.
        bgr[0] = rgb[2];
        bgr[1] = rgb[1];
        bgr[2] = rgb[0];
    });
}

PictureFolder::PictureFolder(const char* name, const char16_t* mount)
    : folder_(std::filesystem::temp_directory_path() /
              ("tintora-" + std::string(name) + "-bench-" + std::to_string(getuid()))) {
    // The folder is made before the device that mounts it.
    std::filesystem::create_directories(folder_);
    device_ =
        std::make_unique<testing_support::TestDevice>("smartphone", std::vector<platform::Mount>{{mount, folder_}});
}

// Only the device goes; the folder stays on disk for Holds to find next time.
PictureFolder::~PictureFolder() = default;

bool PictureFolder::Holds(std::initializer_list<const char*> names) const {
    for (const char* name : names) {
        if (!std::filesystem::exists(folder_ / name)) return false;
    }
    return true;
}

EditorBench::EditorBench(int pictureWidth, int pictureHeight) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = BenchWindowProc;
    windowClass.lpszClassName = u"EditorBenchWindow";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, u"EditorBenchWindow", u"bench", WS_POPUP | WS_VISIBLE, 0, 0, kWindowWidth,
                              kWindowHeight, nullptr, nullptr, nullptr, nullptr);
    editor_ = std::make_unique<CCanvasEditor>();
    for (int type = 0; type < kToolboxItems; ++type) editor_->AddToolboxItem(type, nullptr, nullptr, 0);
    editor_->Layout(window_);
    editor_->NewPicture(pictureWidth, pictureHeight);
    editor_->SetCursorWrap(true);
}

EditorBench::~EditorBench() {
    // Released by hand because members are destroyed after this body, which would leave the editor
    // alive past its window.
    editor_.reset();
    DestroyWindow(window_);
}

}  // namespace bench_support
