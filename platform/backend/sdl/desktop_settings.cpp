/*
 * Turns the desktop settings into `keypad=on` or `keypad=off` text and back, leaving the file
 * reading and replacing to the host helpers.
 */
#include "backend/sdl/desktop_settings.h"

#include <sstream>

#include "platform/internal/host_files.h"

namespace platform::desktop {

namespace {

constexpr char kKeypad[] = "keypad=";
// A few lines are all the file ever holds.
constexpr size_t kMaxFileBytes = 64 * 1024;

}  // namespace

std::optional<DesktopSettings> LoadDesktopSettings(const std::filesystem::path& file, std::string* reason) {
    DesktopSettings settings;
    host::FileRead read = host::ReadRegularFile(file, kMaxFileBytes);
    if (read.status == host::FileRead::Status::Missing) return settings;
    if (read.status != host::FileRead::Status::Read) {
        if (reason) *reason = host::DescribeRead(read);
        return std::nullopt;
    }
    std::istringstream in(read.bytes);
    for (std::string line; std::getline(in, line);) {
        // The whole line must match, so `keypad=on` with a trailing space or carriage return is
        // skipped; of several matches the last one wins.
        if (line == std::string(kKeypad) + "on") settings.keypad = true;
        if (line == std::string(kKeypad) + "off") settings.keypad = false;
    }
    return settings;
}

bool SaveDesktopSettings(const std::filesystem::path& file, const DesktopSettings& settings) {
    std::string text;
    // An unset keypad leaves the text empty, and an empty file loads as unset again.
    if (settings.keypad) text = std::string(kKeypad) + (*settings.keypad ? "on" : "off") + "\n";
    return host::ReplaceFile(file, text, 0666);
}

}  // namespace platform::desktop
