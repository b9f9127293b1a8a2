// The main window's resources: the "Menu" tree and the soft-key bar 102,
// the accelerator table 3, the title and help-topic strings, and the
// version block of the program file.
#include <array>

#include "platform/resource.h"
#include "resources/resource_ids.h"
#include "resources/soft_keys.h"

namespace tintora {

namespace {

using platform::res::MenuItem;

// Each entry gives flags, the command it sends, its text and its sub-entries. The separator sends
// nothing, so it has command 0 and no text.
constexpr std::array kFileMenu = {
    MenuItem{MF_STRING, kNewCommand, u"New", {}},
    MenuItem{MF_STRING, kOpenCommand, u"Open", {}},
    MenuItem{MF_STRING, kSaveCommand, u"Save", {}},
    MenuItem{MF_STRING, kSaveAsCommand, u"Save As", {}},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING, kPropertiesCommand, u"Properties", {}},
};

constexpr std::array kEditMenu = {
    MenuItem{MF_STRING, kCopyCommand, u"Copy", {}},
    MenuItem{MF_STRING, kPasteCommand, u"Paste", {}},
    MenuItem{MF_STRING, kClearCommand, u"Clear", {}},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING, kCopyToCommand, u"Copy To", {}},
    MenuItem{MF_STRING, kPasteFromCommand, u"Paste From", {}},
};

constexpr std::array kToolsMenu = {
    MenuItem{MF_STRING, kSelectionToolCommand, u"Selection", {}},
    MenuItem{MF_STRING, kPenToolCommand, u"Pen", {}},
    MenuItem{MF_STRING, kEraserToolCommand, u"Eraser", {}},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING, kChooseColorCommand, u"Choose Color", {}},
    MenuItem{MF_STRING, kPenWidthCommand, u"Pen Width", {}},
};

// MF_STRING carries no state flag, so all the text entries here start enabled and unchecked.
constexpr std::array kOptionsMenu = {
    MenuItem{MF_STRING, kShowToolboxCommand, u"Show Toolbox", {}},
    MenuItem{MF_STRING, kCursorWrapCommand, u"Cursor Wrap", {}},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING, kAboutCommand, u"About", {}},
    MenuItem{MF_STRING, kExitCommand, u"Exit", {}},
};

// A popup entry opens its sub-entries instead of sending a command, hence the 0. Only views of the
// arrays above are held here, so those must keep static lifetime. The separator takes a position
// too: counted from 0, Tools is at 3, not 2.
constexpr std::array kMenuPopup = {
    MenuItem{MF_STRING, 0, u"File", kFileMenu},
    MenuItem{MF_STRING, 0, u"Edit", kEditMenu},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING, 0, u"Tools", kToolsMenu},
    MenuItem{MF_STRING, 0, u"Options", kOptionsMenu},
};

// The popup has to be the single top-level entry, because MenuKey gives its soft key submenu index
// 0.
constexpr std::array kMainMenu = MenuKeyMenu(kMenuPopup);

constexpr std::array kMenus = {
    platform::res::Menu{kMainMenuBar, kMainMenu},
};

// The order places the keys: the first is the left soft key, the second the right one.
constexpr std::array kMainBarButtons = {
    CommandKey(kSaveCommand, kSaveString),
    MenuKey(kMenuButton),
};

// The bar, its menu and the "Menu" key's command all derive from kMainMenuBar, so changing that
// number moves them together.
constexpr std::array kBars = {
    platform::res::SoftKeyBar{kMainMenuBar, kMainMenuBar, kMainBarButtons},
};

// String 102 does not clash with menu 102, since strings are numbered apart from menus.
constexpr std::array kStrings = {
    platform::res::String{kTitleString, u"Tintora"},
    platform::res::String{kSaveString, u"Save"},
    platform::res::String{kHelpTopicString, u"main"},
};

// FVIRTKEY compares key codes, so the state of Caps Lock does not matter. Ctrl+V sends 40070 while
// the Paste entry sends 40032, so their handler sees two different commands.
constexpr std::array kAccelerators = {
    ACCEL{FVIRTKEY | FCONTROL, 'A', kAboutCommand},
    ACCEL{FVIRTKEY | FCONTROL, 'Q', 1},
    ACCEL{FVIRTKEY | FCONTROL, 'C', kCopyCommand},
    ACCEL{FVIRTKEY | FCONTROL, 'V', kPasteClipboardCommand},
};

constexpr std::array kAcceleratorTables = {
    platform::res::Accelerators{kMainAccelerators, kAccelerators},
};

// FileVersion and ProductVersion repeat the binary numbers in kVersion, so change both places
// together.
constexpr std::array kVersionStrings = {
    platform::res::VersionString{u"CompanyName", u"Brivok"},
    platform::res::VersionString{u"FileDescription", u"Tintora image editor"},
    platform::res::VersionString{u"FileVersion", u"2.0.0.1"},
    platform::res::VersionString{u"InternalName", u"Tintora"},
    platform::res::VersionString{u"LegalCopyright", u"Copyright (C) 2026 Brivok. All rights reserved."},
    platform::res::VersionString{u"LegalTrademarks", u"Tintora and Brivok are trademarks of Brivok."},
    platform::res::VersionString{u"OriginalFilename", u"Tintora.exe"},
    platform::res::VersionString{u"ProductName", u"Tintora"},
    platform::res::VersionString{u"ProductVersion", u"2.0.0.1"},
};

// A version is packed as 16-bit halves of two numbers: 0x00020000 holds 2 and 0, 0x00000001 holds
// 0 and 1.
constexpr platform::res::Version kVersion = {
    // clang-format off
    VS_FIXEDFILEINFO{
        0xFEEF04BD,  // signature
        0x00010000,  // structure version
        0x00020000, 0x00000001,  // file version 2.0.0.1
        0x00020000, 0x00000001,  // product version 2.0.0.1
        0x3F,       // flags mask
        0,          // neither debug nor pre-release
        0x00040004,  // Windows CE, 32-bit
        1,          // application
        0, 0, 0,
    },
    // clang-format on
    0x0409,  // English (United States)
    0x04B0,  // Unicode
    kVersionStrings,
};

}  // namespace

// A const object at namespace scope is private to its source file unless declared extern first, so
// this declaration lets other sources link to it.
extern const platform::res::ResourceSet kAppResources;
const platform::res::ResourceSet kAppResources = {
    kMenus,
    kBars,
    {},
    kStrings,
    {},
    {},
    kAcceleratorTables,
    &kVersion,
};

}  // namespace tintora
