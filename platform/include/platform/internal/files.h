// Between the device file system and the launcher and tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::files {

// Lays out the device root under the home on first start.
void PrepareDeviceRoot();

// The host path a device path reaches; nullopt when it is not a device path
// or would leave its mount ("..", links out of it).
std::optional<std::filesystem::path> DeviceToHost(std::u16string_view devicePath);
// A device path that reaches the host file (mounting its folder when no
// mount covers it); nullopt when none can.
std::optional<std::u16string> HostToDevice(const std::filesystem::path& hostPath);

}  // namespace platform::files
