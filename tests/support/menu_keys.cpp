#include "support/menu_keys.h"

#include <gtest/gtest.h>

#include <span>

#include "platform/device.h"
#include "platform/resource.h"
#include "resources/resource_ids.h"

namespace tintora {
extern const platform::res::ResourceSet kAppResources;
}

namespace testing_support {

namespace {

// Number keys reach the first nine items that are not separators.
constexpr int kNumberedItems = 9;

std::span<const platform::res::MenuItem> MenuPopup() {
    for (const platform::res::Menu& menu : tintora::kAppResources.menus) {
        if (menu.id == static_cast<UINT>(kMainMenuBar) && !menu.items.empty()) return menu.items.front().popup;
    }
    return {};
}

}  // namespace

std::string MenuKeys(std::initializer_list<std::u16string_view> path) {
    std::string keys = "key SOFT2\n";
    std::span<const platform::res::MenuItem> items = MenuPopup();
    for (std::u16string_view text : path) {
        int number = 0;
        const platform::res::MenuItem* found = nullptr;
        for (const platform::res::MenuItem& item : items) {
            if (item.flags & MF_SEPARATOR) continue;
            ++number;
            if (item.text && text == item.text) {
                found = &item;
                break;
            }
        }
        if (!found || number > kNumberedItems) {
            ADD_FAILURE() << "no numbered menu item " << platform::WideToUtf8(text);
            return {};
        }
        keys += "key " + std::to_string(number) + "\n";
        items = found->popup;
    }
    return keys;
}

}  // namespace testing_support
