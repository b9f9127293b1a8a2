#include "platform/internal/screen_layout.h"

#include "platform/device.h"

namespace platform::screen {

namespace {

// The screen a program sees before the launcher makes its device (its
// globals are built first).
constexpr int kDefaultWidth = 240;
constexpr int kDefaultHeight = 320;
constexpr int kBaseDpi = 96;
constexpr int kBandHeightAtBaseDpi = 20;

int Dpi() { return Device::Exists() ? Device::Get().profile().dpi : kBaseDpi; }

// Rounded to the nearest pixel.
int Band() { return (kBandHeightAtBaseDpi * Dpi() + kBaseDpi / 2) / kBaseDpi; }

}  // namespace

int Width() { return Device::Exists() ? Device::Get().profile().screenWidth : kDefaultWidth; }
int Height() { return Device::Exists() ? Device::Get().profile().screenHeight : kDefaultHeight; }

int TitleStripHeight() { return Band(); }
int SoftKeyBarHeight() { return Band(); }

RECT WorkArea() { return RECT{0, TitleStripHeight(), Width(), Height() - SoftKeyBarHeight()}; }

}  // namespace platform::screen
