// The desktop's keys for the phone's keys: one table that every desktop
// backend turns its keyboard through, and that the usage text, the keypad's
// hover labels and the documentation show. Keys are named as a browser's
// KeyboardEvent.key names them ("ArrowLeft", "Enter", "F1", "*", "a"); a
// backend that has other names turns them into these first.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::keypad {

struct KeyBinding {
    std::string_view key;    // KeyboardEvent.key
    std::string_view label;  // as a person reads it: "Left", "Esc"
    int deviceKey;           // virtual-key code of the phone key
};

// Every desktop key that stands for a phone key, except the letters, which
// stand for themselves on profiles with a keyboard.
std::span<const KeyBinding> KeyMap();

// The phone key group a key belongs to, as the documentation names it:
// "navigation pad", "centre key", "left soft key", "number keys", ...
std::string_view DeviceKeyName(int deviceKey);

struct DeviceKey {
    int key = 0;      // 0: the desktop key stands for no phone key
    char16_t ch = 0;  // the character it types
};
// The phone key for a desktop key; letters keep their case in what they
// type; with Ctrl held nothing is typed.
DeviceKey MapDesktopKey(std::string_view key, bool ctrl);

// The desktop keys of a phone key for its hover label: "Esc / Backspace".
std::string DesktopKeysFor(int deviceKey);

// Keys of the desktop window itself, which the device never sees.
struct WindowKey {
    std::string_view label;  // "F11"
    std::string_view does;   // "full screen on or off"
};
std::span<const WindowKey> WindowKeys();

// Keys held with Ctrl that the program takes as commands of its own, and
// the keypad buttons that send them (button: the button's label, empty for
// a key no button sends).
struct CommandKey {
    std::string_view label;   // "Ctrl+Z"
    std::string_view does;    // "undo"
    int deviceKey;            // 'Z', sent with Ctrl held
    bool shift;               // and with Shift
    std::string_view button;  // "Undo"
    std::string_view symbol;  // its label on the touch keypad, narrower
};
std::span<const CommandKey> CommandKeys();

// The key map as people read it: one row a phone key group, its desktop
// keys joined ("Esc, Backspace"; "0 to 9"), then the letters and the mouse.
struct KeyMapRow {
    std::string keys;
    std::string device;
};
std::vector<KeyMapRow> KeyMapRows();
// The rows, the window's keys and the command keys as the usage text shows
// them.
std::string KeyMapText();

}  // namespace platform::keypad
