#include "backend/sdl/pictures_folder.h"

#include <cstdlib>
#include <sstream>
#include <string_view>

#include "platform/internal/host_files.h"

namespace platform::desktop {

namespace {

// A dozen lines in any real one; what is not a small regular file is not one.
constexpr size_t kMaxUserDirsBytes = 64 * 1024;

std::filesystem::path Home() {
    // An empty HOME counts as unset; the current directory then stands in.
    const char* home = std::getenv("HOME");
    return home && home[0] ? std::filesystem::path(home) : std::filesystem::path(".");
}

// The value of `XDG_PICTURES_DIR="$HOME/Pictures"` in a user-dirs file: a
// quoted path, absolute or starting with $HOME; empty when it is neither.
std::filesystem::path ParseValue(std::string_view value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
    value = value.substr(1, value.size() - 2);
    constexpr std::string_view kHome = "$HOME";
    // The name must end there, so "$HOMEPAGE/x" is refused. The slash is dropped as well, since
    // joining an absolute path would replace the home folder.
    if (value.starts_with(kHome) && (value.size() == kHome.size() || value[kHome.size()] == '/'))
        return Home() / std::string(value.substr(std::min(value.size(), kHome.size() + 1)));
    if (value.starts_with('/')) return std::string(value);
    return {};
}

}  // namespace

std::filesystem::path PicturesFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path dirs =
        (config && config[0] == '/' ? std::filesystem::path(config) : Home() / ".config") / "user-dirs.dirs";
    std::istringstream in(host::ReadRegularFile(dirs, kMaxUserDirsBytes).bytes);
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    for (std::string line; std::getline(in, line);) {
        std::string_view text = line;
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        if (!text.starts_with(kKey)) continue;
        std::filesystem::path folder = ParseValue(text.substr(kKey.size()));
        if (!folder.empty()) return folder;
    }
    return Home() / "Pictures";
}

std::string ScreenshotName(std::time_t when, int serial) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    std::string name = std::string("Tintora ") + stamp;
    // A serial of 1 or less adds nothing to the name.
    if (serial > 1) name += " " + std::to_string(serial);
    return name + ".png";
}

}  // namespace platform::desktop
