// The launcher's command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"

namespace launcher {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<std::string> script;  // a file, or "-" for standard input
    platform::DeviceProfile profile;
    int scale = 0;                                // 0: the largest that fits the desktop
    std::optional<bool> keypad;                   // unset: as the desktop settings keep it
    std::optional<std::filesystem::path> record;  // the session's inputs, as a script
    // Headless runs: the recovery copy in the home is read and written, as
    // runs with a window always do.
    bool recover = false;
    std::filesystem::path home;
    std::vector<platform::Mount> mounts;
    std::optional<std::filesystem::path> path;  // the picture to open
    // Headless runs: where a failed screen-truth check leaves its PNG; unset: no check.
    std::optional<std::filesystem::path> screenTruth;
};

// The options, or nullopt with one line naming the problem in `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);

// The usage text with the key map.
std::string Usage();

}  // namespace launcher
