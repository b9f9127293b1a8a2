// Script keys that reach an item of a soft key's menu by the items' texts,
// found in the program's own menu resources, so a test follows a reordered
// menu instead of picking whatever took the old place.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace testing_support {

// A menu a soft key opens: its menu resource, and whether the program
// appends "Help" to its top level when it shows the window (last, and on
// every profile but the Pocket PC, which has no such item).
struct SoftKeyMenu {
    UINT resource;
    bool appendsHelp;
};

// The main window's "Menu" soft key.
extern const SoftKeyMenu kMainMenu;
// The About screen's "Menu" soft key: Done, Next, Visit Website, Help.
extern const SoftKeyMenu kAboutMenu;

// "key SOFT2" to open the menu, then the number key of each item on the
// path: MenuKeys({u"File", u"Save As"}), MenuKeys({u"Help"}). Fails the test
// (and returns no keys) when an item is not on the menu or carries no
// number.
std::string MenuKeys(const SoftKeyMenu& menu, std::span<const std::u16string_view> path);
inline std::string MenuKeys(const SoftKeyMenu& menu, std::initializer_list<std::u16string_view> path) {
    return MenuKeys(menu, std::span(path.begin(), path.size()));
}
inline std::string MenuKeys(std::initializer_list<std::u16string_view> path) { return MenuKeys(kMainMenu, path); }

}  // namespace testing_support
