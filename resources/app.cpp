// The main window's resources: the "Menu" tree and the soft-key bar 102,
// the accelerator table 3, the title and help-topic strings, and the
// version block of the program file.
#include <array>

#include "platform/resource.h"
#include "platform/shell.h"

namespace tintora {

namespace {

using platform::res::MenuItem;

constexpr std::array kFileMenu = {
    MenuItem{MF_STRING, 40024, u"New", {}},
    MenuItem{MF_STRING, 40023, u"Open", {}},
    MenuItem{MF_STRING, 40025, u"Save", {}},
    MenuItem{MF_STRING, 40026, u"Save As", {}},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING, 40051, u"Properties", {}},
};

constexpr std::array kEditMenu = {
    MenuItem{MF_STRING, 40031, u"Copy", {}},
    MenuItem{MF_STRING, 40032, u"Paste", {}},
    MenuItem{MF_STRING, 40033, u"Clear", {}},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING, 40042, u"Copy To", {}},
    MenuItem{MF_STRING, 40043, u"Paste From", {}},
};

constexpr std::array kToolsMenu = {
    MenuItem{MF_STRING, 40028, u"Selection", {}},
    MenuItem{MF_STRING, 40029, u"Pen", {}},
    MenuItem{MF_STRING, 40030, u"Eraser", {}},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING, 40048, u"Choose Color", {}},
    MenuItem{MF_STRING, 40062, u"Pen Width", {}},
};

constexpr std::array kOptionsMenu = {
    MenuItem{MF_STRING, 40027, u"Show Toolbox", {}},
    MenuItem{MF_STRING, 40061, u"Cursor Wrap", {}},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING, 40003, u"About", {}},
    MenuItem{MF_STRING, 51, u"Exit", {}},
};

constexpr std::array kMenuPopup = {
    MenuItem{MF_STRING, 0, u"File", kFileMenu},
    MenuItem{MF_STRING, 0, u"Edit", kEditMenu},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING, 0, u"Tools", kToolsMenu},
    MenuItem{MF_STRING, 0, u"Options", kOptionsMenu},
};

// The bar's menu resource: one popup per soft key that opens one.
constexpr std::array kMainMenu = {
    MenuItem{MF_STRING, 0, u"Menu", kMenuPopup},
};

constexpr std::array kMenus = {
    platform::res::Menu{102, kMainMenu},
};

constexpr std::array kMainBarButtons = {
    platform::res::SoftKeyButton{0xFFFE, 40025, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, 56, 0, 0xFFFF},
    platform::res::SoftKeyButton{0xFFFE, 102, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE | TBSTYLE_DROPDOWN, 18900, 0, 0},
};

constexpr std::array kBars = {
    platform::res::SoftKeyBar{102, 102, kMainBarButtons},
};

constexpr std::array kStrings = {
    platform::res::String{1, u"Tintora"},
    platform::res::String{56, u"Save"},
    platform::res::String{102, u"main"},
};

constexpr std::array kAccelerators = {
    ACCEL{FVIRTKEY | FCONTROL, 'A', 40003},
    ACCEL{FVIRTKEY | FCONTROL, 'Q', 1},
};

constexpr std::array kAcceleratorTables = {
    platform::res::Accelerators{3, kAccelerators},
};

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

constexpr platform::res::Version kVersion = {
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
    0x0409,  // English (United States)
    0x04B0,  // Unicode
    kVersionStrings,
};

}  // namespace

extern const platform::res::ResourceSet kAppResources;
const platform::res::ResourceSet kAppResources = {
    kMenus, kBars, {}, kStrings, {}, {}, kAcceleratorTables, &kVersion,
};

}  // namespace tintora
