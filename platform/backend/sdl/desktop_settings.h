// What the desktop window keeps between runs, apart from the device's own
// settings store: whether the keypad is shown. One "name=value" a line in a
// file of the home, written whole through a temporary file.
#pragma once

#include <filesystem>
#include <optional>

namespace platform::desktop {

struct DesktopSettings {
    std::optional<bool> keypad;
};

// Missing or unreadable files and lines read as "not set".
DesktopSettings LoadDesktopSettings(const std::filesystem::path& file);
// False when the file could not be written (the old one is then kept).
bool SaveDesktopSettings(const std::filesystem::path& file, const DesktopSettings& settings);

}  // namespace platform::desktop
