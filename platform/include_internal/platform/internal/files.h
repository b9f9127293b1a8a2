// Between the device file system and the launcher and tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace platform::files {

// Lays out the device root under the home ("\My Documents\My Pictures",
// "\Windows", "\Program Files\Tintora"); missing folders are made again.
// The file functions do this themselves on first use.
void PrepareDeviceRoot();

// The host path a device path reaches; nullopt when it is not a device path
// or would leave its mount ("..", links out of it).
std::optional<std::filesystem::path> DeviceToHost(std::u16string_view devicePath);
// A device path that reaches the host file. Under an existing mount when one
// holds it; otherwise the file's folder is mounted as a new root folder named
// after it ("\photos\a.jpg" for /home/u/photos/a.jpg, "\photos 2" when the
// name is taken), which the device then lists as a storage card, for this
// session only. nullopt when no device path can name the file (characters
// the device does not allow).
std::optional<std::u16string> HostToDevice(const std::filesystem::path& hostPath);
// The host path to hand another copy in place of a device path that reaches
// through a folder mounted for this session alone, which that copy lacks;
// nullopt for any other path (the device's own folders, `--mount`s).
std::optional<std::filesystem::path> HandOverHostPath(std::u16string_view devicePath);

// Fault injection for tests: the n-th WriteFile from now (1 = the next one)
// moves at most `bytes` bytes and then fails with ERROR_DISK_FULL, as a
// write to a full disk does. Cleared by ClearWriteFault or the device's end.
void FailWriteFile(int nth, DWORD bytes = 0);
void ClearWriteFault();

}  // namespace platform::files
