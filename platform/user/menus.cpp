// Menu objects: items with commands, popups, check and radio marks.
#include <algorithm>

#include "user/state.h"

#define ERROR_INVALID_MENU_HANDLE 1401L

using namespace platform::user;

namespace {

MenuData* Menu(HMENU menu) {
    auto& menus = S().menus;
    auto it = menus.find(menu);
    if (it == menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return &it->second;
}

// Finds an item by position, or by command anywhere in the tree (popups
// included, as the platform does).
struct Located {
    MenuData* menu = nullptr;
    size_t index = 0;
};

Located Locate(HMENU menu, UINT item, UINT flags, int depth = 0) {
    MenuData* m = Menu(menu);
    if (!m || depth > 16) return {};
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return {};
        return {m, item};
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuEntry& e = m->items[i];
        if (!e.popup && !(e.flags & MF_SEPARATOR) && e.id == item) return {m, i};
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        if (!m->items[i].popup) continue;
        Located inner = Locate(m->items[i].popup, item, flags, depth + 1);
        if (inner.menu) return inner;
        m = Menu(menu);  // the map may not move, but stay honest about lookups
    }
    return {};
}

MenuEntry MakeEntry(UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    MenuEntry e;
    e.flags = flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP);
    if (flags & MF_POPUP) {
        e.popup = reinterpret_cast<HMENU>(idOrPopup);
    } else {
        e.id = static_cast<UINT>(idOrPopup);
    }
    if (text && !(flags & MF_SEPARATOR)) e.text = text;
    return e;
}

}  // namespace

namespace platform::user {

HMENU NewMenuHandle() {
    State& st = S();
    HMENU h = reinterpret_cast<HMENU>((uintptr_t(2) << kHandleRangeShift) + st.nextMenu++ * 8);
    st.menus[h] = MenuData{};
    return h;
}

void DestroyMenuTree(HMENU menu) {
    auto& menus = S().menus;
    auto it = menus.find(menu);
    if (it == menus.end()) return;
    std::vector<HMENU> popups;
    for (const MenuEntry& e : it->second.items)
        if (e.popup) popups.push_back(e.popup);
    menus.erase(it);
    for (HMENU p : popups) DestroyMenuTree(p);
}

}  // namespace platform::user

HMENU CreateMenu() { return NewMenuHandle(); }

HMENU CreatePopupMenu() { return NewMenuHandle(); }

BOOL DestroyMenu(HMENU menu) {
    if (!Menu(menu)) return FALSE;
    if (S().tracking) CloseMenus();
    DestroyMenuTree(menu);
    return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    MenuData* m = Menu(menu);
    if (!m) return FALSE;
    if ((flags & MF_POPUP) && !S().menus.count(reinterpret_cast<HMENU>(idOrPopup))) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    m->items.push_back(MakeEntry(flags, idOrPopup, text));
    MarkDirty();
    return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    MenuData* m = Menu(menu);
    if (!m) return FALSE;
    size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        at = std::min<size_t>(position, m->items.size());
    } else {
        Located l = Locate(menu, position, MF_BYCOMMAND);
        if (l.menu) {
            l.menu->items.insert(l.menu->items.begin() + static_cast<long>(l.index),
                                 MakeEntry(flags & ~MF_BYPOSITION, idOrPopup, text));
            MarkDirty();
            return TRUE;
        }
    }
    m->items.insert(m->items.begin() + static_cast<long>(at), MakeEntry(flags & ~MF_BYPOSITION, idOrPopup, text));
    MarkDirty();
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    Located l = Locate(menu, position, flags);
    if (!l.menu) return FALSE;
    if (S().tracking) CloseMenus();
    l.menu->items.erase(l.menu->items.begin() + static_cast<long>(l.index));
    MarkDirty();
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    Located l = Locate(menu, position, flags);
    if (!l.menu) return FALSE;
    HMENU popup = l.menu->items[l.index].popup;
    if (!RemoveMenu(menu, position, flags)) return FALSE;
    if (popup) DestroyMenuTree(popup);
    return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
    Located l = Locate(menu, item, check);
    if (!l.menu) return static_cast<DWORD>(-1);
    MenuEntry& e = l.menu->items[l.index];
    DWORD old = e.flags & MF_CHECKED;
    if (check & MF_CHECKED) {
        e.flags |= MF_CHECKED;
    } else {
        e.flags &= ~MF_CHECKED;
        e.radio = false;
    }
    MarkDirty();
    return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    MenuData* m = Menu(menu);
    if (!m) return FALSE;
    if (flags & MF_BYPOSITION) {
        if (first > last || last >= m->items.size() || check < first || check > last) return FALSE;
        for (UINT i = first; i <= last; ++i) {
            MenuEntry& e = m->items[i];
            if (i == check) {
                e.flags |= MF_CHECKED;
                e.radio = true;
            } else {
                e.flags &= ~MF_CHECKED;
                e.radio = false;
            }
        }
        MarkDirty();
        return TRUE;
    }
    // By command: the run of items from `first` to `last` in the menu that holds them.
    Located a = Locate(menu, first, MF_BYCOMMAND);
    Located b = Locate(menu, last, MF_BYCOMMAND);
    if (!a.menu || a.menu != b.menu) return FALSE;
    size_t lo = std::min(a.index, b.index), hi = std::max(a.index, b.index);
    bool found = false;
    for (size_t i = lo; i <= hi; ++i) found |= a.menu->items[i].id == check && !a.menu->items[i].popup;
    if (!found) return FALSE;
    for (size_t i = lo; i <= hi; ++i) {
        MenuEntry& e = a.menu->items[i];
        if (e.flags & MF_SEPARATOR) continue;
        const bool on = e.id == check && !e.popup;
        e.flags = on ? (e.flags | MF_CHECKED) : (e.flags & ~MF_CHECKED);
        e.radio = on;
    }
    MarkDirty();
    return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    Located l = Locate(menu, item, enable);
    if (!l.menu) return -1;
    MenuEntry& e = l.menu->items[l.index];
    UINT old = e.flags & (MF_GRAYED | MF_DISABLED);
    e.flags = (e.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    MarkDirty();
    return static_cast<BOOL>(old);
}

HMENU GetSubMenu(HMENU menu, int position) {
    MenuData* m = Menu(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
    return m->items[static_cast<size_t>(position)].popup;
}

int GetMenuItemCount(HMENU menu) {
    MenuData* m = Menu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    MenuData* m = Menu(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
    const MenuEntry& e = m->items[static_cast<size_t>(position)];
    if (e.popup) return static_cast<UINT>(-1);
    return (e.flags & MF_SEPARATOR) ? 0 : e.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Located l = Locate(menu, item, flags);
    if (!l.menu) return static_cast<UINT>(-1);
    const MenuEntry& e = l.menu->items[l.index];
    UINT state = e.flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR);
    if (e.popup) {
        // A popup reports its item count in the high byte, as the platform does.
        int count = GetMenuItemCount(e.popup);
        state |= MF_POPUP | (static_cast<UINT>(std::max(count, 0)) << 8);
    }
    return state;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR out, int max, UINT flags) {
    Located l = Locate(menu, item, flags);
    if (!l.menu) return 0;
    const std::u16string& text = l.menu->items[l.index].text;
    if (!out || max <= 0) return static_cast<int>(text.size());
    int n = std::min<int>(static_cast<int>(text.size()), max - 1);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
    return n;
}
