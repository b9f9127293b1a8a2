// Menus made from a module's menu tables, for LoadMenuW and for the soft-key
// bars, which take their keys and popups from the same tables.
#pragma once

#include <span>

#include "platform/resource.h"

namespace platform::user {

// A new menu (a popup menu when asPopup) holding the items and, for each
// item with a popup, that popup built the same way; null, with nothing left
// behind, when a menu cannot be made.
HMENU MenuFromTable(std::span<const res::MenuItem> items, bool asPopup);

}  // namespace platform::user
