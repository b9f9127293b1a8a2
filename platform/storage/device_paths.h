// Device paths to host paths through the mount table.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

namespace platform::files {

struct MountPoint {
    std::vector<std::u16string> components;  // device path, e.g. {"My Documents"}; empty for the root
    std::filesystem::path host;              // canonical host folder
    bool storageCard = false;                // a root folder other than the phone's own
    bool sessionOnly = false;                // made for a host path this session was handed
};

struct Resolved {
    std::filesystem::path host;
    std::vector<std::u16string> components;  // of the device path, with the host's spelling where found
    const MountPoint* mount = nullptr;
    bool isMountPoint = false;  // the path names the mount's own folder (or the root)
};

// Resolves a device path. On failure returns nullopt with the error
// (ERROR_INVALID_NAME, ERROR_ACCESS_DENIED for a way out of a mount).
// `wildcardLast` lets the last component hold '*' and '?' (a search).
std::optional<Resolved> Resolve(std::u16string_view devicePath, DWORD* error, bool wildcardLast = false);

// Mount points directly inside the folder with these components.
std::vector<const MountPoint*> ChildMounts(const std::vector<std::u16string>& folder);

bool EqualNoCase(std::u16string_view a, std::u16string_view b);
std::u16string JoinDevicePath(const std::vector<std::u16string>& components);

}  // namespace platform::files
