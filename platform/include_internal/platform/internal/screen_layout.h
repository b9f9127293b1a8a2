// The layout of the device screen, a system fact: the window manager lays
// windows, the title strip and the soft-key bar out by it, the dialog manager
// places dialogs in its work area, and GetSystemMetrics and
// SystemParametersInfoW report it.
#pragma once

#include "platform/wintypes.h"

namespace platform::screen {

// The profile's screen in pixels; 240 by 320 before any device exists.
int Width();
int Height();

// The title strip across the top and the soft-key bar across the bottom are
// each 20 pixels at 96 dpi, scaled with the profile's dpi (27 pixels at
// 131 dpi), as tall as a phone's. The work area lies between them; top-level
// windows made with CW_USEDEFAULT fill it.
int TitleStripHeight();
int SoftKeyBarHeight();
RECT WorkArea();  // screen pixels

}  // namespace platform::screen
