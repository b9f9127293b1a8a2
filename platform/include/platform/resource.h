// The form in which a program keeps its resources (menus, soft-key bars,
// dialog templates, strings, icons, bitmaps, accelerators, version block):
// plain constant tables in the program's source, registered once as a
// module. The Load* and FindResource calls of platform/user.h read them.
#pragma once

#include <span>

#include "platform/kernel.h"
#include "platform/user.h"

// A control of a dialog template; positions in dialog units.
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
    LPCWSTR windowClass;  // "static", "edit", "button", "listbox", "msctls_updown32", "SysListView32"
    LPCWSTR title;
};

// A dialog template. FindResource(RT_DIALOG) + LoadResource + LockResource
// give a pointer to one of these.
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    LPCWSTR title;
    LPCWSTR fontFace;  // "System"
    WORD pointSize;    // 8
    std::span<const DLGITEMTEMPLATE> items;
};

namespace platform::res {

struct MenuItem {
    UINT flags;  // MF_STRING, MF_SEPARATOR, MF_CHECKED, MF_GRAYED; MF_POPUP is implied by `popup`
    UINT id;
    LPCWSTR text;
    std::span<const MenuItem> popup;
};

struct Menu {
    UINT id;
    std::span<const MenuItem> items;
};

// A soft-key button in the shell's menu-bar format.
struct SoftKeyButton {
    WORD image;  // 0xFFFE: no image
    WORD command;
    BYTE state;  // TBSTATE_ENABLED
    BYTE style;  // TBSTYLE_AUTOSIZE, | TBSTYLE_DROPDOWN for a popup
    WORD stringId;
    WORD reserved;  // 0
    WORD submenu;   // index in the bar's menu, 0xFFFF for none
};

struct SoftKeyBar {
    UINT id;
    UINT menuId;
    std::span<const SoftKeyButton> buttons;
};

struct Dialog {
    UINT id;
    const DLGTEMPLATE* dialog;
};

struct String {
    UINT id;
    LPCWSTR text;
};

// Pixel art: one character a pixel, looked up in `palette`; a character
// not in the palette is transparent.
struct PaletteEntry {
    char key;
    COLORREF color;
};

struct Icon {
    UINT id;
    int hotX;
    int hotY;
    std::span<const char* const> rows;
    std::span<const PaletteEntry> palette;
};

struct Bitmap {
    UINT id;
    HBITMAP (*create)();  // makes a new bitmap each time it is loaded
};

struct Accelerators {
    UINT id;
    std::span<const ACCEL> entries;
};

struct VersionString {
    LPCWSTR name;
    LPCWSTR value;
};

struct Version {
    VS_FIXEDFILEINFO fixed;
    WORD language;
    WORD codePage;
    std::span<const VersionString> strings;
};

// One file's share of a module's resources.
struct ResourceSet {
    std::span<const Menu> menus;
    std::span<const SoftKeyBar> softKeyBars;
    std::span<const Dialog> dialogs;
    std::span<const String> strings;
    std::span<const Icon> icons;
    std::span<const Bitmap> bitmaps;
    std::span<const Accelerators> accelerators;
    const Version* version;
};

struct Module {
    LPCWSTR fileName;  // device path of the program file, e.g. "\Program Files\Tintora\Tintora.exe"
    std::span<const ResourceSet* const> sets;
};

// The number in a name made with MAKEINTRESOURCE; 0 for a name given as text.
inline UINT IdOf(LPCWSTR name) {
    return IS_INTRESOURCE(name) ? static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)) : 0;
}

// The resource a name made with MAKEINTRESOURCE stands for, looked up with
// one of the Find functions below; NULL, with the last error set, when the
// name is text or the module has no such resource.
template <typename Find>
auto FindNamed(HINSTANCE instance, LPCWSTR name, Find find) {
    const UINT id = IdOf(name);
    auto found = id ? find(instance, id) : nullptr;
    if (!found) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return found;
}

// Lookups used by the platform's loaders; NULL when missing. A NULL instance
// is the first registered module (the program's own).
const Menu* FindMenu(HINSTANCE instance, UINT id);
const SoftKeyBar* FindSoftKeyBar(HINSTANCE instance, UINT id);
const DLGTEMPLATE* FindDialog(HINSTANCE instance, UINT id);
const Icon* FindIcon(HINSTANCE instance, UINT id);
const String* FindString(HINSTANCE instance, UINT id);
const Bitmap* FindBitmap(HINSTANCE instance, UINT id);
const Accelerators* FindAccelerators(HINSTANCE instance, UINT id);
const Version* FindVersion(HINSTANCE instance);
const Module* FindModule(HINSTANCE instance);

}  // namespace platform::res

namespace platform {
// Makes a module's resources loadable; the handle is the module's instance.
// Registering the same module again returns the same handle.
HINSTANCE RegisterModule(const res::Module& module);
}  // namespace platform
