/*
 * Offers a fixed table of device profiles, as a whole or by exact name.
 */
#include <array>

#include "platform/device.h"

namespace platform {

namespace {

const std::array<DeviceProfile, 5> kProfiles = {{
    {"smartphone", 240, 320, 131, u"SmartPhone", 5, 1, false},
    {"smartphone-176", 176, 220, 96, u"SmartPhone", 5, 1, false},
    {"smartphone-qwerty", 320, 240, 131, u"SmartPhone", 5, 1, true},
    {"smartphone-2003", 176, 220, 96, u"SmartPhone", 4, 21, false},
    {"pocketpc", 240, 320, 96, u"PocketPC", 5, 1, false},
}};

}  // namespace

// The span points into the static table and stays valid while the program runs.
std::span<const DeviceProfile> Profiles() { return kProfiles; }

// The platform type alone rules out "pocketpc", whatever its keyboard flag.
bool HasNumberKeys(const DeviceProfile& profile) { return !profile.hasKeyboard && profile.platformType != u"PocketPC"; }

// Hands out a copy, so changing it leaves the table as it was.
std::optional<DeviceProfile> FindProfile(std::string_view name) {
    for (const DeviceProfile& p : kProfiles) {
        if (p.name == name) return p;
    }
    return std::nullopt;
}

}  // namespace platform
