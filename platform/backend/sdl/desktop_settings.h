// What the desktop window keeps between runs, apart from the device's own
// settings store: whether the keypad is shown. One "name=value" a line in a
// file of the home, written whole through a temporary file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::desktop {

struct DesktopSettings {
    std::optional<bool> keypad;
};

// A missing file and unknown lines read as "not set". A file that is there
// but cannot be read (no permission, not a regular file, far too large)
// gives nullopt with the reason: it is then never saved over.
std::optional<DesktopSettings> LoadDesktopSettings(const std::filesystem::path& file, std::string* reason = nullptr);
// False when the file could not be written (the old one is then kept).
bool SaveDesktopSettings(const std::filesystem::path& file, const DesktopSettings& settings);

}  // namespace platform::desktop
