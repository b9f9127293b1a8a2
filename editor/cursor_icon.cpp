/*
 * Draws an icon so that its hot spot lands on a given point, and gives the rectangle it covers.
 */
#include "editor/cursor_icon.h"

CCursorIcon::CCursorIcon() : icon(nullptr), hotX(0), hotY(0) {}

CCursorIcon::~CCursorIcon() = default;

void CCursorIcon::Set(HICON newIcon, int newHotX, int newHotY) {
    icon = newIcon;
    hotX = newHotX;
    hotY = newHotY;
}

void CCursorIcon::Draw(HDC dc, int x, int y) {
    // Zero sizes draw the icon at its own size.
    if (icon) DrawIconEx(dc, x - hotX, y - hotY, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

RECT CCursorIcon::Extent(int x, int y) const {
    if (!icon) return RECT{};
    return RECT{x - hotX, y - hotY, x - hotX + kSize, y - hotY + kSize};
}
