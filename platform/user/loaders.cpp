// The window manager's objects made from a module's tables: menus and
// accelerator tables.
#include <span>

#include "platform/resource.h"
#include "user/menu_tables.h"
#include "user/state.h"

namespace {

bool FillMenu(HMENU menu, std::span<const platform::res::MenuItem> items) {
    for (const platform::res::MenuItem& item : items) {
        if (!item.popup.empty() || (item.flags & MF_POPUP)) {
            HMENU popup = CreatePopupMenu();
            if (!popup) return false;
            if (!FillMenu(popup, item.popup) ||
                !AppendMenuW(menu, (item.flags | MF_POPUP), reinterpret_cast<UINT_PTR>(popup), item.text)) {
                DestroyMenu(popup);
                return false;
            }
        } else if (!AppendMenuW(menu, item.flags, item.id, item.text)) {
            return false;
        }
    }
    return true;
}

}  // namespace

namespace platform::user {

HMENU MenuFromTable(std::span<const res::MenuItem> items, bool asPopup) {
    HMENU menu = asPopup ? CreatePopupMenu() : CreateMenu();
    if (!menu) return nullptr;
    if (!FillMenu(menu, items)) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

}  // namespace platform::user

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    const platform::res::Menu* resource = platform::res::FindNamed(instance, name, platform::res::FindMenu);
    if (!resource) return nullptr;
    return platform::user::MenuFromTable(resource->items, false);
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
    const platform::res::Accelerators* table =
        platform::res::FindNamed(instance, name, platform::res::FindAccelerators);
    if (!table) return nullptr;
    return CreateAcceleratorTableW(table->entries.data(), static_cast<int>(table->entries.size()));
}
