// How the program file writes its soft keys, and the menus that its "Menu"
// soft keys open.
#pragma once

#include <array>
#include <span>

#include "platform/resource.h"
#include "platform/shell.h"
#include "resources/shared_ids.h"

namespace tintora {

constexpr WORD kNoSoftKeyImage = 0xFFFE;
constexpr WORD kNoSoftKeySubmenu = 0xFFFF;

// A soft key that sends `command` and reads string `textString`.
constexpr platform::res::SoftKeyButton CommandKey(WORD command, WORD textString) {
    return {kNoSoftKeyImage, command, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, textString, 0, kNoSoftKeySubmenu};
}

// A "Menu" soft key: it opens the one popup of its bar's menu.
constexpr platform::res::SoftKeyButton MenuKey(WORD command) {
    return {kNoSoftKeyImage, command, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE | TBSTYLE_DROPDOWN, kMenuString, 0, 0};
}

// The menu of a bar whose "Menu" soft key opens `items`.
constexpr std::array<platform::res::MenuItem, 1> MenuKeyMenu(std::span<const platform::res::MenuItem> items) {
    return {{{MF_STRING, 0, u"Menu", items}}};
}

}  // namespace tintora
