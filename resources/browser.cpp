// The file browser's dialogs: Select (18800) with its soft-key bar 18008 and
// menu 18075, and Save File As (18700) with its soft-key bar 18006.
#include <array>

#include "platform/commctrl.h"
#include "platform/resource.h"
#include "platform/shell.h"

namespace tintora {

namespace {

using platform::res::MenuItem;
using platform::res::SoftKeyButton;

constexpr DWORD kDialogStyle = DS_SETFONT | WS_POPUP | WS_CAPTION;

// ---- Select ----------------------------------------------------------------

constexpr DWORD kFileListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | LVS_REPORT | LVS_SINGLESEL |
                                 LVS_SHOWSELALWAYS | LVS_NOLABELWRAP | LVS_ALIGNLEFT | LVS_NOCOLUMNHEADER |
                                 LVS_NOSORTHEADER | LVS_OWNERDATA;
constexpr DWORD kNameFieldStyle = WS_CHILD | WS_VISIBLE | ES_LEFT | ES_READONLY | ES_AUTOHSCROLL;

constexpr std::array kSelectItems = {
    DLGITEMTEMPLATE{kFileListStyle, 0, 0, 11, 96, 70, 18501, WC_LISTVIEWW, u""},
    DLGITEMTEMPLATE{kNameFieldStyle, 0, -1, -1, 100, 11, 18701, WC_EDITW, u""},
};
constexpr DLGTEMPLATE kSelect = {kDialogStyle, 0, 0, 0, 103, 105, u"Select", u"System", 8, kSelectItems};

// Entries the program cannot carry out are greyed rather than offered.
constexpr std::array kFileMenu = {
    MenuItem{MF_STRING | MF_GRAYED, 18074, u"Properties", {}},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING | MF_GRAYED, 18065, u"Beam", {}},
    MenuItem{MF_STRING | MF_GRAYED, 18073, u"Send via", {}},
};
constexpr std::array kTypeMenu = {
    MenuItem{MF_STRING | MF_GRAYED, 2, u"All Files (*)", {}},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING | MF_GRAYED, 2, u"Any e-Book", {}},
    MenuItem{MF_STRING | MF_GRAYED, 2, u"PDF (*.PDF)", {}},
    MenuItem{MF_STRING | MF_GRAYED, 2, u"Text (*.TXT)", {}},
};
constexpr std::array kSortMenu = {
    MenuItem{MF_STRING | MF_CHECKED, 18066, u"Name", {}},
    MenuItem{MF_STRING, 18067, u"Date", {}},
    MenuItem{MF_STRING, 18068, u"Size", {}},
    MenuItem{MF_STRING, 18069, u"Type", {}},
};
constexpr std::array kSelectMenuItems = {
    MenuItem{MF_STRING, 2, u"Cancel", {}},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING, 0, u"File", kFileMenu},
    MenuItem{MF_STRING, 0, u"Type", kTypeMenu},
    MenuItem{MF_STRING, 0, u"Sort By", kSortMenu},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING, 18072, u"Up Folder", {}},
    MenuItem{MF_STRING, 18076, u"My Device", {}},
    MenuItem{MF_STRING, 18077, u"Storage Card", {}},
    MenuItem{MF_STRING, 18078, u"My Documents", {}},
};
constexpr std::array kSelectMenu = {
    MenuItem{MF_STRING, 0, u"Menu", kSelectMenuItems},
};

constexpr std::array kSelectButtons = {
    SoftKeyButton{0xFFFE, 1, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, 18007, 0, 0xFFFF},
    SoftKeyButton{0xFFFE, 18075, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE | TBSTYLE_DROPDOWN, 18900, 0, 0},
};

// ---- Save File As ------------------------------------------------------------

constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_LEFT;
constexpr DWORD kHiddenLabel = WS_CHILD | SS_LEFT;
constexpr DWORD kNameField = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kChoiceList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY;
constexpr DWORD kSpinner = WS_CHILD | WS_VISIBLE | 0x277;
constexpr DWORD kHiddenField = WS_CHILD | WS_BORDER | ES_LEFT | ES_READONLY | ES_AUTOHSCROLL;
constexpr DWORD kHiddenToggle = WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kHiddenIndicator = WS_CHILD | BS_CHECKBOX;

constexpr std::array kSaveAsItems = {
    DLGITEMTEMPLATE{kLabel, 0, 2, 2, 96, 8, 65535, WC_STATICW, u"Name:"},
    DLGITEMTEMPLATE{kNameField, 0, 2, 12, 96, 11, 18109, WC_EDITW, u""},
    DLGITEMTEMPLATE{kLabel, 0, 2, 26, 96, 8, 65535, WC_STATICW, u"Folder:"},
    DLGITEMTEMPLATE{kChoiceList, 0, 2, 36, 90, 11, 18701, WC_LISTBOXW, u""},
    DLGITEMTEMPLATE{kSpinner, 0, 96, 36, 16, 11, 65535, UPDOWN_CLASSW, u"Folder"},
    DLGITEMTEMPLATE{kLabel, 0, 2, 50, 96, 8, 65535, WC_STATICW, u"Location:"},
    DLGITEMTEMPLATE{kChoiceList, 0, 2, 60, 96, 11, 18703, WC_LISTBOXW, u""},
    DLGITEMTEMPLATE{kSpinner, 0, 96, 36, 16, 11, 65535, UPDOWN_CLASSW, u"Save Location"},
    DLGITEMTEMPLATE{kLabel, 0, 2, 74, 96, 8, 65535, WC_STATICW, u"Type:"},
    DLGITEMTEMPLATE{kChoiceList, 0, 2, 84, 96, 11, 18702, WC_LISTBOXW, u""},
    DLGITEMTEMPLATE{kSpinner, 0, 96, 36, 16, 11, 65535, UPDOWN_CLASSW, u"File Type"},
    DLGITEMTEMPLATE{kHiddenLabel, 0, 2, 98, 96, 8, 65535, WC_STATICW, u"Size:"},
    DLGITEMTEMPLATE{kHiddenField, 0, 2, 108, 96, 11, 18704, WC_EDITW, u""},
    DLGITEMTEMPLATE{kHiddenLabel, 0, 2, 122, 96, 8, 65535, WC_STATICW, u"Created:"},
    DLGITEMTEMPLATE{kHiddenField, 0, 2, 132, 96, 11, 18705, WC_EDITW, u""},
    DLGITEMTEMPLATE{kHiddenLabel, 0, 2, 146, 96, 8, 65535, WC_STATICW, u"Last Access:"},
    DLGITEMTEMPLATE{kHiddenField, 0, 2, 156, 96, 11, 18706, WC_EDITW, u""},
    DLGITEMTEMPLATE{kHiddenLabel, 0, 2, 170, 96, 8, 65535, WC_STATICW, u"Last Save:"},
    DLGITEMTEMPLATE{kHiddenField, 0, 2, 180, 96, 11, 18707, WC_EDITW, u""},
    DLGITEMTEMPLATE{kHiddenToggle, 0, 2, 194, 96, 9, 18708, WC_BUTTONW, u"Read-only"},
    DLGITEMTEMPLATE{kHiddenToggle, 0, 2, 204, 96, 9, 18709, WC_BUTTONW, u"Hidden"},
    DLGITEMTEMPLATE{kHiddenToggle, 0, 2, 214, 96, 9, 18718, WC_BUTTONW, u"System"},
    DLGITEMTEMPLATE{kHiddenToggle, 0, 2, 224, 96, 9, 18712, WC_BUTTONW, u"Archive"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 234, 96, 9, 18720, WC_BUTTONW, u"Removable"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 244, 96, 9, 18719, WC_BUTTONW, u"Temporary"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 254, 96, 9, 18710, WC_BUTTONW, u"Compressed"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 264, 96, 9, 18711, WC_BUTTONW, u"Encrypted"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 274, 96, 9, 18714, WC_BUTTONW, u"Offline"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 284, 96, 9, 18717, WC_BUTTONW, u"Sparce File"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 294, 96, 9, 18713, WC_BUTTONW, u"In-ROM"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 304, 96, 9, 18715, WC_BUTTONW, u"ROM Module"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 314, 96, 9, 18716, WC_BUTTONW, u"ROM Static Refrence"},
};
constexpr DLGTEMPLATE kSaveAs = {kDialogStyle | WS_VSCROLL, 0, 0, 0, 103, 105, u"Save File As", u"System", 8,
                                 kSaveAsItems};

constexpr std::array kSaveAsButtons = {
    SoftKeyButton{0xFFFE, 1, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, 18907, 0, 0xFFFF},
    SoftKeyButton{0xFFFE, 2, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, 18901, 0, 0xFFFF},
};

// ---- the set -----------------------------------------------------------------

constexpr std::array kDialogs = {
    platform::res::Dialog{18700, &kSaveAs},
    platform::res::Dialog{18800, &kSelect},
};
constexpr std::array kMenus = {
    platform::res::Menu{18075, kSelectMenu},
};
constexpr std::array kBars = {
    platform::res::SoftKeyBar{18006, 0, kSaveAsButtons},
    platform::res::SoftKeyBar{18008, 18075, kSelectButtons},
};

}  // namespace

extern const platform::res::ResourceSet kBrowserResources;
const platform::res::ResourceSet kBrowserResources = {kMenus, kBars, kDialogs, {}, {}, {}, {}, nullptr};

}  // namespace tintora
