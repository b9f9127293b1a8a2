// What the in-process benchmarks share: test pictures as blocks of pixels,
// a device with a folder of pictures kept between runs, and an editor laid
// out in a phone-sized window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>

#include "editor/canvas_editor.h"
#include "imagefile/pixel_block.h"
#include "platform/windows.h"
#include "support/platform/test_device.h"

namespace bench_support {

// A 24-bit block that owns its rows; fill sets the blue, green and red of
// the pixel (x, y), y counted from the top.
PixelBlock NewBlock(int width, int height, const std::function<void(int x, int y, uint8_t* bgr)>& fill);
// The photo-like scene of the whole-process figures, width x height from
// its top-left corner.
PixelBlock PhotoBlock(int width, int height);

// A device on the smartphone profile whose folder `mount` (such as
// u"\\Bench") is a host folder named after `name` in the temporary folder,
// kept between runs so that its pictures are made once.
class PictureFolder {
public:
    PictureFolder(const char* name, const char16_t* mount);
    ~PictureFolder();
    // Whether every one of the files is there already.
    bool Holds(std::initializer_list<const char*> names) const;
    std::filesystem::path Host(const char* name) const { return folder_ / name; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<testing_support::TestDevice> device_;
};

// An editor with its five toolbox items, laid out in a 240 x 320 window on
// the device that is current, holding a new picture of the given size and
// wrapping its cursor at the picture's edges.
class EditorBench {
public:
    EditorBench(int pictureWidth, int pictureHeight);
    ~EditorBench();
    EditorBench(const EditorBench&) = delete;
    EditorBench& operator=(const EditorBench&) = delete;
    CCanvasEditor& editor() { return *editor_; }

private:
    HWND window_ = nullptr;
    std::unique_ptr<CCanvasEditor> editor_;
};

}  // namespace bench_support
