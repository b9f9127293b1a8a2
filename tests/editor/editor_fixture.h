// A device, a window of a chosen client size and an editor laid out in it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "canvas_editor_probe.h"
#include "editor/canvas_editor.h"
#include "imagefile/bmp_file.h"
#include "imagefile/jpeg_file.h"
#include "platform/windows.h"
#include "support/platform/test_device.h"

namespace editor_test {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

inline LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// A top-level window whose client area is width x height.
inline HWND MakeWindow(int width, int height) {
    static const WCHAR kClass[] = u"EditorTestWindow";
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = TestWindowProc;
    windowClass.lpszClassName = kClass;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    WNDCLASSW existing;
    if (!GetClassInfoW(nullptr, kClass, &existing)) RegisterClassW(&windowClass);
    return CreateWindowExW(0, kClass, u"test", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
}

inline COLORREF PixelAt(CImageSurface& surface, int x, int y) { return GetPixel(surface.memoryDC, x, y); }

// Counts the surface's pixels that are not the given colour.
inline int CountOtherThan(CImageSurface& surface, COLORREF color) {
    int count = 0;
    for (int y = 0; y < surface.height; ++y) {
        for (int x = 0; x < surface.width; ++x) count += PixelAt(surface, x, y) != color;
    }
    return count;
}

// Writes a w x h picture whose pixel (x, y) is RGB(x, y, 7) through the BMP
// or JPEG writer.
inline void WritePicture(const std::u16string& path, int w, int h, bool jpeg) {
    PixelBlock block{};
    block.width = w;
    block.height = h;
    block.bytesPerRow = (24 * w + 31) / 32 * 4;
    block.bitsPerPixel = 24;
    std::vector<uint8_t> bits(static_cast<size_t>(block.bytesPerRow) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = bits.data() + static_cast<size_t>(h - 1 - y) * block.bytesPerRow + 3 * x;
            p[0] = 7;
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x);
        }
    }
    block.bits = bits.data();
    ASSERT_EQ(jpeg ? WriteJpegFile(block, path.c_str()) : WriteBmpFile(block, path.c_str()), 1);
}

class EditorFixture : public ::testing::Test {
protected:
    explicit EditorFixture(std::string profile = "smartphone") : device_(profile) {}

    // Lays the editor out in a window of the given client size and gives it
    // a white picture of pictureWidth x pictureHeight.
    void SetUpEditor(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight) {
        window_ = MakeWindow(clientWidth, clientHeight);
        ASSERT_NE(window_, nullptr);
        RECT client;
        GetClientRect(window_, &client);
        ASSERT_EQ(client.right - client.left, clientWidth);
        ASSERT_EQ(client.bottom - client.top, clientHeight);
        editor_ = std::make_unique<CCanvasEditor>();
        probe_ = std::make_unique<CanvasEditorProbe>(*editor_);
        editor_->AddToolboxItem(kToolSelection, nullptr, nullptr, 0);
        editor_->AddToolboxItem(kToolPen, nullptr, nullptr, 0);
        editor_->AddToolboxItem(kToolEraser, nullptr, nullptr, 0);
        editor_->AddToolboxItem(kToolColour, nullptr, nullptr, 0);
        editor_->AddToolboxItem(kToolPenWidth, nullptr, nullptr, 0);
        editor_->Layout(window_);
        ASSERT_EQ(editor_->NewPicture(pictureWidth, pictureHeight), 0);
    }

    void TearDown() override {
        probe_.reset();
        editor_.reset();
        if (window_) DestroyWindow(window_);
    }

    CCanvasEditor& editor() { return *editor_; }
    // The editor's own fields: cursor, view, paste block, document.
    CanvasEditorProbe& own() { return *probe_; }

    testing_support::TestDevice device_;
    HWND window_ = nullptr;
    std::unique_ptr<CCanvasEditor> editor_;
    std::unique_ptr<CanvasEditorProbe> probe_;
};

}  // namespace editor_test
