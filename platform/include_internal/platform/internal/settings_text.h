// The settings store's file form: the registry tree as readable text, one
// section a key and one line a value:
//
//   [HKEY_CURRENT_USER\Software\Brivok\Tintora\2.0]
//   "Tool"=dword:00000001
//   "Title"="text with \"escapes\""
//   "Blob"=hex:01,02,ff
//   @=hex(7):...          (the default value; other types by number)
//
// Parse and Format are inverses; Parse rejects any line it cannot read, so a
// damaged file is never half taken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

namespace platform::settings {

struct Value {
    std::u16string name;  // empty: the key's default value
    DWORD type = 0;
    std::vector<uint8_t> data;
};

struct Key {
    std::u16string name;
    std::vector<Value> values;
    std::vector<Key> children;
};

// The roots: "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT".
struct Tree {
    std::vector<Key> roots;
};

// The registry's own limits, which a store past them breaks: keys nested at
// most this deep below their root, and names at most this many characters.
inline constexpr size_t kMaxKeyDepth = 512;
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxValueNameLength = 16383;

// nullopt with the line and reason in `error` when the text is damaged.
std::optional<Tree> Parse(std::string_view text, std::string* error = nullptr);
std::string Format(const Tree& tree);

// The current device's store as the next save would write it.
std::string StoreText();

}  // namespace platform::settings
