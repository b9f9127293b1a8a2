/*
 * Translates desktop key names into phone key codes and the characters they type, and describes
 * the same mapping as text. One table feeds both directions: MapDesktopKey searches it by name,
 * DesktopKeysFor by phone key, and KeyMapRows walks it in order to gather neighbouring keys of one
 * group into a row. Letters are not in the table and are handled by ranges. KeyMapText sets the
 * rows out in columns and adds the window's own keys.
 */
#include "backend/keypad/keymap.h"

#include <algorithm>

#include "platform/user.h"

namespace platform::keypad {

namespace {

// Order matters. KeyMapRows joins neighbours of the same group, so a binding put away from its
// group would open a second row, and the digits must ascend to read as "0 to 9". Two desktop keys
// may share a phone key, as Escape and Backspace do.
constexpr KeyBinding kKeyMap[] = {
    {"ArrowLeft", "Left", VK_LEFT},
    {"ArrowRight", "Right", VK_RIGHT},
    {"ArrowUp", "Up", VK_UP},
    {"ArrowDown", "Down", VK_DOWN},
    {"Enter", "Enter", VK_RETURN},
    {"F1", "F1", VK_F1},
    {"F2", "F2", VK_F2},
    {"Escape", "Esc", VK_ESCAPE},
    {"Backspace", "Backspace", VK_ESCAPE},
    {"*", "*", VK_F8},
    {"#", "#", VK_F9},
    {"0", "0", '0'},
    {"1", "1", '1'},
    {"2", "2", '2'},
    {"3", "3", '3'},
    {"4", "4", '4'},
    {"5", "5", '5'},
    {"6", "6", '6'},
    {"7", "7", '7'},
    {"8", "8", '8'},
    {"9", "9", '9'},
    {" ", "Space", VK_SPACE},
};

constexpr WindowKey kWindowKeys[] = {
    {"F3", "keypad shown or hidden"},
    {"F11", "full screen on or off"},
    {"Ctrl+plus, Ctrl+minus", "zoom in, zoom out"},
    {"F12", "save a PNG of the screen in the pictures folder"},
};

}  // namespace

std::span<const KeyBinding> KeyMap() { return kKeyMap; }

std::span<const WindowKey> WindowKeys() { return kWindowKeys; }

// The name doubles as the grouping key of KeyMapRows: the four arrows make one row because they
// share a name. A code outside the groups gives an empty string.
std::string_view DeviceKeyName(int deviceKey) {
    switch (deviceKey) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: return "navigation pad";
        case VK_RETURN: return "centre key";
        case VK_F1: return "left soft key";
        case VK_F2: return "right soft key";
        case VK_ESCAPE: return "Back";
        case VK_F8: return "star";
        case VK_F9: return "pound";
        case VK_SPACE: return "space";
        default: break;
    }
    if (deviceKey >= '0' && deviceKey <= '9') return "number keys";
    if (deviceKey >= 'A' && deviceKey <= 'Z') return "letter keys";
    return "";
}

DeviceKey MapDesktopKey(std::string_view key, bool ctrl) {
    DeviceKey out;
    // Both cases give the capital's code: "a" gives 'A' typing 'a', and "A" gives 'A' typing 'A'.
    if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'))) {
        const char upper = key[0] >= 'a' ? char(key[0] - 'a' + 'A') : key[0];
        out.key = upper;
        out.ch = ctrl ? 0 : char16_t(key[0]);
        return out;
    }
    for (const KeyBinding& binding : kKeyMap) {
        if (binding.key != key) continue;
        out.key = binding.deviceKey;
        // Of the bound keys, only digits and space type; star and pound send just their key code.
        const bool types = binding.key.size() == 1 && binding.key != "*" && binding.key != "#";
        out.ch = types && !ctrl ? char16_t(binding.key[0]) : 0;
        return out;
    }
    return out;
}

std::string DesktopKeysFor(int deviceKey) {
    // Letters stand for themselves.
    if (deviceKey >= 'A' && deviceKey <= 'Z') return std::string(1, char(deviceKey));
    std::string keys;
    for (const KeyBinding& binding : kKeyMap) {
        if (binding.deviceKey != deviceKey) continue;
        if (!keys.empty()) keys += " / ";
        keys += binding.label;
    }
    return keys;
}

// Strings are copied into the rows, so the result does not depend on the table.
std::vector<KeyMapRow> KeyMapRows() {
    std::vector<KeyMapRow> rows;
    std::string_view group;
    std::vector<std::string_view> labels;
    auto flush = [&] {
        if (labels.empty()) return;
        std::string keys;
        // A run of single characters reads as a range: "0 to 9".
        if (labels.size() > 2 && labels.front().size() == 1 && labels.back().size() == 1 &&
            size_t(labels.back()[0] - labels.front()[0]) + 1 == labels.size()) {
            keys = std::string(labels.front()) + " to " + std::string(labels.back());
        } else {
            for (std::string_view label : labels) keys += (keys.empty() ? "" : ", ") + std::string(label);
        }
        rows.push_back({keys, std::string(group)});
        labels.clear();
    };
    for (const KeyBinding& binding : kKeyMap) {
        std::string_view name = DeviceKeyName(binding.deviceKey);
        // A change of name closes the row gathered so far. On the first binding there are no
        // labels yet, and flush does nothing.
        if (name != group) flush();
        group = name;
        labels.push_back(binding.label);
    }
    // The last group has no follower to close it.
    flush();
    rows.push_back({"A to Z", std::string(DeviceKeyName('A'))});
    rows.push_back({"mouse", "stylus on the screen; keypad buttons"});
    return rows;
}

std::string KeyMapText() {
    std::string text;
    auto line = [&](std::string_view keys, std::string_view does) {
        std::string row = "  " + std::string(keys);
        // Pads the keys to a column of 26, with at least one blank after a longer entry: "  F11"
        // gets 21 blanks.
        row.resize(std::max<size_t>(row.size() + 1, 26), ' ');
        text += row + std::string(does) + "\n";
    };
    for (const KeyMapRow& row : KeyMapRows()) line(row.keys, row.device);
    for (const WindowKey& key : kWindowKeys) line(key.label, key.does);
    return text;
}

}  // namespace platform::keypad
