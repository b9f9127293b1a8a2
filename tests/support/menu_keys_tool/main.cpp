// Prints the script keys that reach a menu item by its texts, for scripts
// outside the suite (scripts/screens) that drive the program through menus:
//   tintora_menu_keys [--about] [ITEM ...]
// The items are the texts on the path from the "Menu" soft key of the main
// window (or of the About screen, with --about); none gives the key that
// opens the menu.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "support/menu_keys.h"

int main(int argc, char** argv) {
    const testing_support::SoftKeyMenu* menu = &testing_support::kMainMenu;
    std::vector<std::u16string> items;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--about") {
            menu = &testing_support::kAboutMenu;
        } else {
            items.push_back(platform::Utf8ToWide(argv[i]));
        }
    }
    const std::vector<std::u16string_view> path(items.begin(), items.end());
    std::string keys = testing_support::MenuKeys(*menu, path);
    if (keys.empty()) {
        std::fputs("tintora_menu_keys: no such menu item\n", stderr);
        return 1;
    }
    std::fputs(keys.c_str(), stdout);
    return 0;
}
