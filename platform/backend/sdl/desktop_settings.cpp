/*
 * Loads and saves the window's settings as text lines, going through a temporary file so that the
 * old settings survive a failed write.
 */
#include "backend/sdl/desktop_settings.h"

#include <fstream>
#include <string>

namespace platform::desktop {

namespace {

constexpr char kKeypad[] = "keypad=";

}  // namespace

DesktopSettings LoadDesktopSettings(const std::filesystem::path& file) {
    DesktopSettings settings;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // Only an exact match counts, and the last matching line wins.
        if (line == std::string(kKeypad) + "on") settings.keypad = true;
        if (line == std::string(kKeypad) + "off") settings.keypad = false;
    }
    return settings;
}

bool SaveDesktopSettings(const std::filesystem::path& file, const DesktopSettings& settings) {
    std::filesystem::path temporary = file;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (settings.keypad) out << kKeypad << (*settings.keypad ? "on" : "off") << "\n";
        // Flushing brings buffered write errors out before the check.
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    // The stream is closed by now, so the complete file takes the old one's place in one step.
    std::filesystem::rename(temporary, file, ec);
    if (!ec) return true;
    std::filesystem::remove(temporary, ec);
    return false;
}

}  // namespace platform::desktop
