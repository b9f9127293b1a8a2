// An icon drawn with its hot spot on a point.
#pragma once

#include <cstdint>

#include "platform/windows.h"

class CCursorIcon {
public:
    CCursorIcon();
    virtual ~CCursorIcon();

    // The icon is not owned: it comes from the program's resources.
    void Set(HICON icon, int hotX, int hotY);
    void Draw(HDC dc, int x, int y);

    HICON icon;
    int32_t hotX;
    int32_t hotY;
};
