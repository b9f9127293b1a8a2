// Soft-key bars: a window owned by the window whose keys it shows, with two
// buttons made from a bar resource (or given directly), the Back-key
// override, and the shell's activation and input-panel calls.
#include <algorithm>

#include "platform/internal/screen_layout.h"
#include "platform/internal/windowing.h"
#include "platform/resource.h"
#include "user/menu_tables.h"
#include "user/state.h"

using namespace platform;
using namespace platform::user;

// Set in dwMask, it makes wParam a button's index instead of its command.
#define TBIF_BYINDEX 0x80000000u

namespace {

constexpr char16_t kBarClass[] = u"menu_worker";

// Without the index flag the first button with a matching command wins. Keys that open a submenu
// of an SHCMBF_HMENU bar all have command 0, so only an index tells them apart. The pointer is
// good only while the button vector stays unchanged.
BarButton* ButtonFor(BarData& bar, WPARAM which, DWORD mask) {
    if (mask & TBIF_BYINDEX) return which < bar.buttons.size() ? &bar.buttons[which] : nullptr;
    for (BarButton& b : bar.buttons)
        if (b.command == static_cast<int>(which)) return &b;
    return nullptr;
}

// Messages that arrive during creation, before MakeBar attaches the bar data, or after
// DestroyBarData has dropped it, get default handling.
LRESULT BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    if (!w || !w->bar) return DefWindowProcW(window, message, wParam, lParam);
    BarData& bar = *w->bar;
    switch (message) {
        case TB_GETBUTTONINFOW: {
            auto* info = reinterpret_cast<TBBUTTONINFOW*>(lParam);
            if (!info) return -1;
            BarButton* b = ButtonFor(bar, wParam, info->dwMask);
            if (!b) return -1;
            if (info->dwMask & TBIF_COMMAND) info->idCommand = b->command;
            if (info->dwMask & TBIF_IMAGE) info->iImage = -2;
            if (info->dwMask & TBIF_STATE) info->fsState = b->state;
            if (info->dwMask & TBIF_STYLE) info->fsStyle = b->style;
            if (info->dwMask & TBIF_LPARAM) info->lParam = reinterpret_cast<DWORD_PTR_T>(b->popup);
            if (info->dwMask & TBIF_SIZE) info->cx = static_cast<WORD>(screen::Width() / 2);
            if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
                // One place is kept for the terminator: with cchText 5, "Options" is returned as
                // "Opti".
                int n = std::min<int>(static_cast<int>(b->text.size()), info->cchText - 1);
                std::copy_n(b->text.data(), n, info->pszText);
                info->pszText[n] = 0;
            }
            // The result is the button's index, also when it was looked up by command; -1 means no
            // such button.
            return b - bar.buttons.data();
        }
        case TB_SETBUTTONINFOW: {
            auto* info = reinterpret_cast<const TBBUTTONINFOW*>(lParam);
            if (!info) return FALSE;
            BarButton* b = ButtonFor(bar, wParam, info->dwMask);
            if (!b) return FALSE;
            // A null text with TBIF_TEXT set clears the label.
            if (info->dwMask & TBIF_TEXT) b->text = info->pszText ? std::u16string(info->pszText) : std::u16string();
            if (info->dwMask & TBIF_COMMAND) b->command = info->idCommand;
            if (info->dwMask & TBIF_STATE) b->state = info->fsState;
            if (info->dwMask & TBIF_STYLE) b->style = info->fsStyle;
            if (info->dwMask & TBIF_LPARAM) b->popup = reinterpret_cast<HMENU>(info->lParam);
            MarkDirty();
            return TRUE;
        }
        case SHCMBM_GETMENU: return reinterpret_cast<LRESULT>(bar.menu);
        case SHCMBM_GETSUBMENU: {
            // Here the command comes in lParam, while SHCMBM_SETSUBMENU takes it in wParam and the
            // new menu in lParam.
            BarButton* b = ButtonFor(bar, static_cast<WPARAM>(lParam), 0);
            return b ? reinterpret_cast<LRESULT>(b->popup) : 0;
        }
        case SHCMBM_SETSUBMENU: {
            BarButton* b = ButtonFor(bar, wParam, 0);
            if (!b) return 0;
            // The replaced submenu is handed back, not destroyed. The new one is not joined to
            // bar.menu, the only menu DestroyBarData frees.
            HMENU old = b->popup;
            b->popup = reinterpret_cast<HMENU>(lParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case SHCMBM_OVERRIDEKEY: {
            // lParam: the flags to change in the low half, their new values in the high half.
            KeyOverride& o = bar.overrides[static_cast<int>(wParam)];
            WORD mask = LOWORD(lParam), value = HIWORD(lParam);
            // Only bits in the mask change, and o.mask gathers each bit ever set. From value 1 and
            // mask 1, an lParam with 2 in both halves gives value 3 and mask 3.
            o.value = static_cast<WORD>((o.value & ~mask) | (value & mask));
            o.mask = static_cast<WORD>(o.mask | mask);
            return TRUE;
        }
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

void EnsureBarClass() {
    WNDCLASSW wc{};
    if (GetClassInfoW(nullptr, kBarClass, &wc)) return;
    wc.lpfnWndProc = BarProc;
    wc.lpszClassName = kBarClass;
    RegisterClassW(&wc);
}

// Takes over the menu: it is destroyed here if the window can't be made, and otherwise by
// DestroyBarData. Callers must not free it after this call, whatever the result.
HWND MakeBar(HWND owner, std::vector<BarButton> buttons, HMENU menu, bool hidden) {
    EnsureBarClass();
    int h = screen::SoftKeyBarHeight();
    HWND bar = CreateWindowExW(0, kBarClass, u"", WS_POPUP, 0, screen::Height() - h, screen::Width(), h, owner, nullptr,
                               nullptr, nullptr);
    Window* w = Find(bar);
    if (!w) {
        if (menu) DestroyMenuTree(menu);
        return nullptr;
    }
    // A bar is drawn by the screen composition, never as a window of its own.
    std::erase(S().zorder, bar);
    w->bar = std::make_unique<BarData>();
    w->bar->buttons = std::move(buttons);
    w->bar->menu = menu;
    // The window is created without WS_VISIBLE and gets the flag only now, with its buttons in
    // place. PressSoftKey ignores a bar that lacks it.
    if (!hidden) w->style |= WS_VISIBLE;
    MarkDirty();
    return bar;
}

std::u16string LoadText(HINSTANCE instance, UINT id) {
    WCHAR buffer[261] = {};
    int n = LoadStringW(instance, id, buffer, 261);
    // A failed load, with a count of 0 or less, becomes an empty label.
    return std::u16string(buffer, static_cast<size_t>(std::max(n, 0)));
}

}  // namespace

namespace platform::user {

// Compares the owner exactly, so callers pass a top-level window; both ways of making a bar store
// TopLevelOf as the owner. The loop runs to the end so that a later bar replaces an earlier one,
// and hidden bars are found too.
HWND BarOf(HWND owner) {
    if (!owner) return nullptr;
    HWND found = nullptr;
    for (auto& [h, w] : S().windows)
        if (w->bar && w->owner == owner && !w->destroying) found = h;  // the newest
    return found;
}

HWND ShownBar() { return BarOf(S().active); }

// Submenus of keys built from a resource belong to this menu and go with it. A bar from
// CreateSoftKeyBar has no menu, so the popups passed to it are left alone.
void DestroyBarData(Window& bar) {
    if (bar.bar && bar.bar->menu) DestroyMenuTree(bar.bar->menu);
    bar.bar.reset();
}

void PressSoftKey(int index) {
    HWND barHandle = ShownBar();
    Window* w = Find(barHandle);
    if (!w || !w->bar || !(w->style & WS_VISIBLE) || index < 0 || static_cast<size_t>(index) >= w->bar->buttons.size())
        return;
    const BarButton b = w->bar->buttons[static_cast<size_t>(index)];
    if (!(b.state & TBSTATE_ENABLED)) return;
    if ((b.style & TBSTYLE_DROPDOWN) && b.popup) {
        OpenPopup(w->owner, barHandle, b.popup, index == 0);
        return;
    }
    // A key with neither command nor text is an empty slot. One with a label but command 0 still
    // posts WM_COMMAND.
    if (b.command == 0 && b.text.empty()) return;
    Post(w->owner, WM_COMMAND, MAKEWPARAM(b.command, 0), 0);
}

HWND CreateSoftKeyBar(HWND owner, std::span<const SoftKey> keys) {
    if (!Find(owner)) return nullptr;
    std::vector<BarButton> buttons;
    for (const SoftKey& k : keys) {
        BarButton b;
        b.command = k.command;
        b.text = k.text;
        b.popup = k.popup;
        b.style = k.popup ? (TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE) : TBSTYLE_AUTOSIZE;
        buttons.push_back(std::move(b));
    }
    return MakeBar(TopLevelOf(owner), std::move(buttons), nullptr, false);
}

}  // namespace platform::user

// The keys come from one of three places: none at all, the top-level items of a menu, or a bar
// resource with an optional menu. SHCMBF_EMPTYBAR is tested first and so wins over SHCMBF_HMENU.
// hwndMB is written only on success.
BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
    if (!info || !Find(info->hwndParent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<BarButton> buttons;
    HMENU menu = nullptr;
    if (info->dwFlags & SHCMBF_EMPTYBAR) {
        menu = nullptr;
    } else if (info->dwFlags & SHCMBF_HMENU) {
        // The menu's top-level items are the keys.
        const res::Menu* source = res::FindMenu(info->hInstRes, info->nToolBarId);
        if (!source) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return FALSE;
        }
        menu = MenuFromTable(source->items, true);
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            BarButton b;
            WCHAR text[261] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 261, MF_BYPOSITION);
            b.text = text;
            b.popup = GetSubMenu(menu, i);
            // An item with a submenu has no command of its own; pressing its key opens the popup.
            b.command = static_cast<int>(b.popup ? 0 : GetMenuItemID(menu, i));
            b.style = b.popup ? (TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE) : TBSTYLE_AUTOSIZE;
            buttons.push_back(std::move(b));
        }
    } else {
        const res::SoftKeyBar* source = res::FindSoftKeyBar(info->hInstRes, info->nToolBarId);
        if (!source) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return FALSE;
        }
        // A bar resource whose menu isn't found still makes a bar; its keys then have no popups.
        if (const res::Menu* m = res::FindMenu(info->hInstRes, source->menuId)) menu = MenuFromTable(m->items, true);
        for (const res::SoftKeyButton& sb : source->buttons) {
            BarButton b;
            b.command = sb.command;
            b.state = sb.state;
            b.style = sb.style;
            b.text = LoadText(info->hInstRes, sb.stringId);
            // The submenu is given by its position in the menu, and 0xFFFF marks a key without
            // one.
            if (sb.submenu != 0xFFFF && menu) b.popup = GetSubMenu(menu, sb.submenu);
            buttons.push_back(std::move(b));
        }
    }
    HWND bar = MakeBar(TopLevelOf(info->hwndParent), std::move(buttons), menu, (info->dwFlags & SHCMBF_HIDDEN) != 0);
    if (!bar) return FALSE;
    info->hwndMB = bar;
    return TRUE;
}

HWND SHFindMenuBar(HWND window) { return BarOf(TopLevelOf(window)); }

BOOL SHHandleWMActivate(HWND, WPARAM wParam, LPARAM, SHACTIVATEINFO* info, DWORD) {
    // The low word of wParam holds the activation state; the high word, the minimised flag, must
    // not take part in the test.
    if (info) info->fActive = LOWORD(wParam) != WA_INACTIVE ? 1 : 0;
    return TRUE;
}

BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO*) { return TRUE; }

BOOL SHSipInfo(UINT action, UINT, void* data, UINT) {
    // Setting is accepted without storing anything, so a later SPI_GETSIPINFO answers as before.
    if (action == SPI_SETSIPINFO) return TRUE;
    if (action != SPI_GETSIPINFO || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* sip = static_cast<SIPINFO*>(data);
    // Only a size of 0 is refused; other sizes are not compared with SIPINFO.
    if (sip->cbSize == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A telephone has no input panel: it is off and not docked. The visible
    // desktop is the screen below the title strip.
    const int w = screen::Width(), h = screen::Height(), bar = screen::SoftKeyBarHeight();
    const bool pocketPC = Device::Exists() && Device::Get().profile().platformType == u"PocketPC";
    sip->fdwFlags = pocketPC ? SIPF_DOCKED : SIPF_OFF;
    sip->rcVisibleDesktop = RECT{0, screen::TitleStripHeight(), w, h};
    // A quarter of the screen height: 320 gives 80. The panel's rectangle ends where the soft-key
    // bar begins and is filled in even when the flags say the panel is off.
    const int panel = std::min(80 * h / 320, h / 3);
    sip->rcSipRect = RECT{0, h - bar - panel, w, h - bar};
    sip->dwImDataSize = 0;
    return TRUE;
}
