/*
 * Looks a browser key name up in a table of exact names first, then takes single ASCII digits and
 * letters by range; everything else yields key 0.
 */
#include "backend/web/key_map.h"

#include <array>
#include <utility>

#include "platform/user.h"

namespace platform::web {

PhoneKey MapKey(std::string_view domKey) {
    static constexpr std::array<std::pair<std::string_view, int>, 12> kNamed{{
        {"ArrowLeft", VK_LEFT},
        {"ArrowRight", VK_RIGHT},
        {"ArrowUp", VK_UP},
        {"ArrowDown", VK_DOWN},
        {"Enter", VK_RETURN},
        {"F1", VK_F1},
        {"F2", VK_F2},
        {"Escape", VK_ESCAPE},
        {"Backspace", VK_ESCAPE},
        {"*", VK_F8},
        {"#", VK_F9},
        {" ", VK_SPACE},
    }};
    for (const auto& [name, key] : kNamed) {
        // Only space carries a character: "*" gives VK_F8 with ch 0.
        if (domKey == name) return {key, key == VK_SPACE ? u' ' : char16_t(0)};
    }
    // Also stops an empty name before domKey[0] is read.
    if (domKey.size() != 1) return {};
    char c = domKey[0];
    if (c >= '0' && c <= '9') return {c, char16_t(c)};
    // Virtual-key codes for letters are the capitals': "a" gives key 65, ch 97.
    if (c >= 'a' && c <= 'z') return {c - 'a' + 'A', char16_t(c)};
    if (c >= 'A' && c <= 'Z') return {c, char16_t(c)};
    return {};
}

}  // namespace platform::web
