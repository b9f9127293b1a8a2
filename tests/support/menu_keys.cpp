/*
 * Turns a path of menu texts into script lines: the soft key, then one number key for each level.
 * MenuKeys looks the menu up by resource id in the module's resource sets, then walks down the
 * popups, counting items as it goes. A text that is not found, or lies beyond the number keys,
 * fails the running test and gives an empty string.
 */
#include "support/menu_keys.h"

#include <gtest/gtest.h>

#include <span>

#include "platform/device.h"
#include "platform/resource.h"
#include "resources/module.h"
#include "resources/resource_ids.h"
#include "resources/shared_ids.h"

namespace testing_support {

namespace {

// Number keys reach the first nine items that are not separators.
constexpr int kNumberedItems = 9;

// The items of the popup the menu's soft key opens.
std::span<const platform::res::MenuItem> TopLevel(UINT resource) {
    for (const platform::res::ResourceSet* set : tintora::kModule.sets) {
        for (const platform::res::Menu& menu : set->menus) {
            // The bar's first item holds the popup; the first matching menu that has items wins.
            if (menu.id == resource && !menu.items.empty()) return menu.items.front().popup;
        }
    }
    ADD_FAILURE() << "no menu resource " << resource;
    return {};
}

std::u16string_view HelpText() {
    for (const platform::res::ResourceSet* set : tintora::kModule.sets) {
        for (const platform::res::String& string : set->strings) {
            if (string.id == static_cast<UINT>(kHelpString)) return string.text;
        }
    }
    ADD_FAILURE() << "no string " << kHelpString;
    return {};
}

}  // namespace

const SoftKeyMenu kMainMenu = {static_cast<UINT>(kMainMenuBar), true};
const SoftKeyMenu kAboutMenu = {static_cast<UINT>(kAboutBarMenu), true};

std::string MenuKeys(const SoftKeyMenu& menu, std::span<const std::u16string_view> path) {
    std::string keys = "key SOFT2\n";
    std::span<const platform::res::MenuItem> items = TopLevel(menu.resource);
    bool topLevel = true;
    for (std::u16string_view text : path) {
        int number = 0;
        const platform::res::MenuItem* found = nullptr;
        for (const platform::res::MenuItem& item : items) {
            // Separators take no number: in Open, separator, Exit, the key for Exit is 2. An item
            // without text still counts.
            if (item.flags & MF_SEPARATOR) continue;
            ++number;
            if (item.text && text == item.text) {
                found = &item;
                break;
            }
        }
        // Help is not among the resource's items, so it is tried only after the loop has counted
        // them all: with four numbered items it becomes 5.
        const bool appendedHelp = !found && topLevel && menu.appendsHelp && text == HelpText();
        if (appendedHelp) ++number;
        if ((!found && !appendedHelp) || number > kNumberedItems) {
            ADD_FAILURE() << "no numbered menu item " << platform::WideToUtf8(text);
            return {};
        }
        keys += "key " + std::to_string(number) + "\n";
        // The appended Help has no popup, so a further text after it on the path finds nothing and
        // fails.
        items = found ? found->popup : std::span<const platform::res::MenuItem>{};
        topLevel = false;
    }
    return keys;
}

}  // namespace testing_support
