// Where the desktop keeps a person's pictures: the XDG pictures folder.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

namespace platform::desktop {

// XDG_PICTURES_DIR from the user-dirs file of $XDG_CONFIG_HOME (or
// ~/.config), else ~/Pictures.
std::filesystem::path PicturesFolder();

// "Tintora 2026-12-20 08-23-34.png" for the local time `when`; `serial` 2
// and up tell apart screenshots taken within the same second.
std::string ScreenshotName(std::time_t when, int serial);

}  // namespace platform::desktop
