// An icon drawn with its hot spot on a point.
#pragma once

#include <cstdint>

#include "platform/windows.h"

class CCursorIcon {
public:
    // The program's cursor icons are 16 x 16 pixels.
    static constexpr int kSize = 16;

    CCursorIcon();
    virtual ~CCursorIcon();

    // The icon is not owned: it comes from the program's resources.
    void Set(HICON icon, int hotX, int hotY);
    void Draw(HDC dc, int x, int y);
    // Where Draw at (x, y) puts the icon; empty without an icon.
    RECT Extent(int x, int y) const;

    HICON icon;
    int32_t hotX;
    int32_t hotY;
};
