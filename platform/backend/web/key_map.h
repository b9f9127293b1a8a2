// The phone key that a key of the person's keyboard stands for, named as the
// page's keyboard events name it (KeyboardEvent.key). The same keys as on
// the desktop: arrows, Enter (centre), F1 and F2 (soft keys), Escape and
// Backspace (Back), '*' and '#' (star and pound), digits, letters, space.
#pragma once

#include <string_view>

namespace platform::web {

struct PhoneKey {
    int key = 0;       // virtual-key code; 0 when the key stands for none
    char16_t ch = 0;   // the character it types, 0 for none
};

PhoneKey MapKey(std::string_view domKey);

}  // namespace platform::web
