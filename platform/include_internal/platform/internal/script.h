// The automation script language, parsed one line at a time: a pure
// function, so the headless backend, tests and the fuzzer share it.
//
// One command a line. A line whose first non-blank character is '#' is a
// comment; in every command but `type` and `settings` (whose text may hold
// '#'), a word that starts with '#' begins a trailing comment. File
// arguments take the rest of the line, so host paths may hold spaces; one in
// double quotes may hold anything, '\\', '"' and line breaks escaped, so a
// recording gives back any name exactly. `menu` takes the texts of menu
// items, each in double quotes when it holds a blank: menu File "Save As".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::script {

struct Command {
    enum class Op {
        Nothing,
        Key,
        Down,
        Up,
        Hold,
        Pad,
        Type,
        Tap,
        Press,
        Drag,
        Release,
        Open,
        Screenshot,
        Dump,
        Picture,
        Sleep,
        Await,
        Menu,
        Quit,
        Settings
    };
    Op op = Op::Nothing;
    int key = 0;      // virtual-key code (Key, Down, Up, Hold, Pad)
    char16_t ch = 0;  // the character a digit or letter key types
    int count = 1;    // Key, Pad: presses; Down, Hold: key-downs; Sleep: milliseconds; Await: the deadline in ms
    int x = 0;        // stylus commands: device-screen pixels
    int y = 0;
    // Type: UTF-8 text; Open: a path; Screenshot, Dump, Picture, Await: host
    // path; Settings: a line of the settings store's text
    std::string text;
    std::vector<std::string> items;  // Menu: the texts of the items on the path, UTF-8
};

// Limits that keep a single line's cost bounded.
inline constexpr int kMaxRepeat = 10000;
inline constexpr int kMaxSleepMs = 3600000;
inline constexpr int kMaxCoordinate = 32767;

// The command of one line, or nullopt with the reason in `error`.
std::optional<Command> ParseLine(std::string_view line, std::string* error);

// A file argument as ParseLine reads it back whatever it holds: as it is
// when it reads back so, else quoted.
std::string QuoteFile(std::string_view path);

// The settings store's text that the `settings` lines at the start of a
// script give the run, before the program reads its settings; nullopt when
// the script starts with none.
std::optional<std::string> LeadingSettings(std::string_view script);

// A key name (LEFT, ENTER, SOFT1, SPACE, 0-9, A-Z, ... or a decimal code 1-254):
// its virtual-key code and the character it types, or nullopt.
struct KeyName {
    int key = 0;
    char16_t ch = 0;
};
std::optional<KeyName> ParseKeyName(std::string_view name);
// The name a script gives a virtual-key code, the one ParseKeyName reads
// back; empty for codes 1 to 9, which have none.
std::string KeyNameOf(int key);

}  // namespace platform::script
