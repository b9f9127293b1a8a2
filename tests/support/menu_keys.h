// Script keys that reach an item of the main window's "Menu" soft key by
// the items' texts, found in the program's own menu resource, so a test
// follows a reordered menu instead of picking whatever took the old place.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace testing_support {

// "key SOFT2" to open the menu, then the number key of each item on the
// path: MenuKeys({u"File", u"Save As"}). Fails the test (and returns no
// keys) when an item is not on the menu or carries no number.
std::string MenuKeys(std::initializer_list<std::u16string_view> path);

}  // namespace testing_support
