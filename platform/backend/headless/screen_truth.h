// The screen-truth check of headless runs: the screen last shown, kept so
// that it can be set beside the same screen painted again from nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"

namespace platform {

class ScreenTruth {
public:
    explicit ScreenTruth(std::filesystem::path folder) : folder_(std::move(folder)) {}

    void Shown(const ScreenImage& screen);
    // Repaints every window from nothing and compares. Empty when the two
    // agree; otherwise the number of differing pixels and the PNG that shows
    // the shown screen, the repainted one and where they differ, side by side.
    // `label` names the PNG.
    std::string Check(std::string_view label);

private:
    std::filesystem::path folder_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> shown_;
};

}  // namespace platform
