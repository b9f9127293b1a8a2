// A white 24-bit drawing surface off the screen, to see what a piece of
// drawing code puts down and set it beside a screenshot. Needs a device.
#pragma once

#include <functional>

#include "platform/windows.h"
#include "support/picture_files.h"

namespace testing_support {

class OffscreenSurface {
public:
    OffscreenSurface(int width, int height);
    ~OffscreenSurface();
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    HDC dc() const { return dc_; }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
    Image Pixels() const;

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// What `draw` puts on a white surface of the given size.
Image Drawn(int width, int height, const std::function<void(HDC, const RECT&)>& draw);

}  // namespace testing_support
