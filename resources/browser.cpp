// The file browser's dialogs: Select with its soft-key bar and the bar's
// menu, and Save File As with its soft-key bar.
#include <array>

#include "platform/commctrl.h"
#include "platform/resource.h"
#include "resources/shared_ids.h"
#include "resources/soft_keys.h"

namespace tintora {

namespace {

using platform::res::MenuItem;

// DS_SETFONT is what makes the font name and size in both templates count.
constexpr DWORD kDialogStyle = DS_SETFONT | WS_POPUP | WS_CAPTION;

// ---- Select ----------------------------------------------------------------

constexpr DWORD kFileListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | LVS_REPORT | LVS_SINGLESEL |
                                 LVS_SHOWSELALWAYS | LVS_NOLABELWRAP | LVS_ALIGNLEFT | LVS_NOCOLUMNHEADER |
                                 LVS_NOSORTHEADER | LVS_OWNERDATA;
// The field can be read and scrolled but not typed into, and without WS_TABSTOP the Tab key passes
// it by.
constexpr DWORD kNameFieldStyle = WS_CHILD | WS_VISIBLE | ES_LEFT | ES_READONLY | ES_AUTOHSCROLL;

// LVS_OWNERDATA means the list stores no rows: it is told only how many there are and asks its
// parent for each text through LVN_GETDISPINFO. The name field lies above it, from -1 to 10, and
// the list starts at 11. The field's number, 18701, is also kFolderList in Save File As, which
// works because a control's number has to be unique only within its own dialog.
constexpr std::array kSelectItems = {
    DLGITEMTEMPLATE{kFileListStyle, 0, 0, 11, 96, 70, kFileList, WC_LISTVIEWW, u""},
    DLGITEMTEMPLATE{kNameFieldStyle, 0, -1, -1, 100, 11, kSelectNameField, WC_EDITW, u""},
};
constexpr DLGTEMPLATE kSelect = {kDialogStyle, 0, 0, 0, 103, 105, u"Select", u"System", 8, kSelectItems};

// Entries the program cannot carry out are greyed rather than offered.
constexpr std::array kFileMenu = {
    MenuItem{MF_STRING | MF_GRAYED, kFilePropertiesCommand, u"Properties", {}},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING | MF_GRAYED, kBeamCommand, u"Beam", {}},
    MenuItem{MF_STRING | MF_GRAYED, kSendViaCommand, u"Send via", {}},
};
// These entries all carry 2, the number that Cancel sends in the popup below. Being greyed they
// cannot be chosen, so they never send it. An entry needs a command number of its own before it is
// enabled, or choosing it would look like Cancel.
constexpr std::array kTypeMenu = {
    MenuItem{MF_STRING | MF_GRAYED, 2, u"All Files (*)", {}},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING | MF_GRAYED, 2, u"Any e-Book", {}},
    MenuItem{MF_STRING | MF_GRAYED, 2, u"PDF (*.PDF)", {}},
    MenuItem{MF_STRING | MF_GRAYED, 2, u"Text (*.TXT)", {}},
};
// The check mark on Name is only the state the menu starts in, and code that changes the order has
// to move it. The commands run from 18066 to 18069 in the order of the entries, so Date is 18067 -
// 18066 = 1 place after Name.
constexpr std::array kSortMenu = {
    MenuItem{MF_STRING | MF_CHECKED, kSortByNameCommand, u"Name", {}},
    MenuItem{MF_STRING, kSortByDateCommand, u"Date", {}},
    MenuItem{MF_STRING, kSortBySizeCommand, u"Size", {}},
    MenuItem{MF_STRING, kSortByTypeCommand, u"Type", {}},
};
constexpr std::array kSelectPopup = {
    MenuItem{MF_STRING, 2, u"Cancel", {}},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING, 0, u"File", kFileMenu},
    MenuItem{MF_STRING, 0, u"Type", kTypeMenu},
    MenuItem{MF_STRING, 0, u"Sort By", kSortMenu},
    MenuItem{MF_SEPARATOR, 0, nullptr, {}},
    MenuItem{MF_STRING, kUpFolderCommand, u"Up Folder", {}},
    MenuItem{MF_STRING, kMyDeviceCommand, u"My Device", {}},
    MenuItem{MF_STRING, kStorageCardCommand, u"Storage Card", {}},
    MenuItem{MF_STRING, kMyDocumentsCommand, u"My Documents", {}},
};
// The popup is wrapped for the "Menu" soft key, and this wrapped form, not kSelectPopup itself, is
// what kMenus registers.
constexpr std::array kSelectMenuItems = MenuKeyMenu(kSelectPopup);

// The first key reads "Up Folder" but sends 1, while the menu entry of the same text sends
// kUpFolderCommand, 18072. The dialog therefore receives two different numbers under one label.
constexpr std::array kSelectButtons = {
    CommandKey(1, kUpFolderString),
    MenuKey(kSelectMenuButton),
};

// ---- Save File As ------------------------------------------------------------

constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_LEFT;
// Leaving out WS_VISIBLE still creates the control, so it can be found by number and filled, but
// it stays off the screen until something shows it.
constexpr DWORD kHiddenLabel = WS_CHILD | SS_LEFT;
constexpr DWORD kFileNameFieldStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
// LBS_NOTIFY makes the list tell its parent when the selection changes. At 11 units high, each of
// these lists has room for about one line.
constexpr DWORD kChoiceList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY;
constexpr DWORD kSpinner = WS_CHILD | WS_VISIBLE | 0x277;
constexpr DWORD kHiddenField = WS_CHILD | WS_BORDER | ES_LEFT | ES_READONLY | ES_AUTOHSCROLL;
// An automatic check box flips its own mark when it is pressed. It is used for the four attributes
// Read-only, Hidden, System and Archive.
constexpr DWORD kHiddenToggle = WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX;
// A plain BS_CHECKBOX does not flip by itself, so pressing it leaves the mark as it was and only
// code can change it.
constexpr DWORD kHiddenIndicator = WS_CHILD | BS_CHECKBOX;

// Each label is followed 10 units lower by its control, and the next pair begins 24 units below
// the last: 2, 26, 50, 74 and on to 170. The check boxes then run from 194 to 314 in steps of 10.
// What is visible ends at 84 + 11 = 95, inside the dialog's height of 105, while the hidden part
// reaches 314 + 9 = 323. The order of the entries is also the Tab order. Controls numbered 65535
// share that number, so they cannot be told apart by it.
constexpr std::array kSaveAsItems = {
    DLGITEMTEMPLATE{kLabel, 0, 2, 2, 96, 8, 65535, WC_STATICW, u"Name:"},
    DLGITEMTEMPLATE{kFileNameFieldStyle, 0, 2, 12, 96, 11, kFileNameField, WC_EDITW, u""},
    DLGITEMTEMPLATE{kLabel, 0, 2, 26, 96, 8, 65535, WC_STATICW, u"Folder:"},
    DLGITEMTEMPLATE{kChoiceList, 0, 2, 36, 90, 11, kFolderList, WC_LISTBOXW, u""},
    DLGITEMTEMPLATE{kSpinner, 0, 96, 36, 16, 11, 65535, UPDOWN_CLASSW, u"Folder"},
    DLGITEMTEMPLATE{kLabel, 0, 2, 50, 96, 8, 65535, WC_STATICW, u"Location:"},
    DLGITEMTEMPLATE{kChoiceList, 0, 2, 60, 96, 11, kLocationList, WC_LISTBOXW, u""},
    DLGITEMTEMPLATE{kSpinner, 0, 96, 36, 16, 11, 65535, UPDOWN_CLASSW, u"Save Location"},
    DLGITEMTEMPLATE{kLabel, 0, 2, 74, 96, 8, 65535, WC_STATICW, u"Type:"},
    DLGITEMTEMPLATE{kChoiceList, 0, 2, 84, 96, 11, kTypeList, WC_LISTBOXW, u""},
    DLGITEMTEMPLATE{kSpinner, 0, 96, 36, 16, 11, 65535, UPDOWN_CLASSW, u"File Type"},
    DLGITEMTEMPLATE{kHiddenLabel, 0, 2, 98, 96, 8, 65535, WC_STATICW, u"Size:"},
    DLGITEMTEMPLATE{kHiddenField, 0, 2, 108, 96, 11, kSizeField, WC_EDITW, u""},
    DLGITEMTEMPLATE{kHiddenLabel, 0, 2, 122, 96, 8, 65535, WC_STATICW, u"Created:"},
    DLGITEMTEMPLATE{kHiddenField, 0, 2, 132, 96, 11, kCreatedField, WC_EDITW, u""},
    DLGITEMTEMPLATE{kHiddenLabel, 0, 2, 146, 96, 8, 65535, WC_STATICW, u"Last Access:"},
    DLGITEMTEMPLATE{kHiddenField, 0, 2, 156, 96, 11, kLastAccessField, WC_EDITW, u""},
    DLGITEMTEMPLATE{kHiddenLabel, 0, 2, 170, 96, 8, 65535, WC_STATICW, u"Last Save:"},
    DLGITEMTEMPLATE{kHiddenField, 0, 2, 180, 96, 11, kLastSaveField, WC_EDITW, u""},
    DLGITEMTEMPLATE{kHiddenToggle, 0, 2, 194, 96, 9, kReadOnlyBox, WC_BUTTONW, u"Read-only"},
    DLGITEMTEMPLATE{kHiddenToggle, 0, 2, 204, 96, 9, kHiddenBox, WC_BUTTONW, u"Hidden"},
    DLGITEMTEMPLATE{kHiddenToggle, 0, 2, 214, 96, 9, kSystemBox, WC_BUTTONW, u"System"},
    DLGITEMTEMPLATE{kHiddenToggle, 0, 2, 224, 96, 9, kArchiveBox, WC_BUTTONW, u"Archive"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 234, 96, 9, kRemovableBox, WC_BUTTONW, u"Removable"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 244, 96, 9, kTemporaryBox, WC_BUTTONW, u"Temporary"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 254, 96, 9, kCompressedBox, WC_BUTTONW, u"Compressed"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 264, 96, 9, kEncryptedBox, WC_BUTTONW, u"Encrypted"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 274, 96, 9, kOfflineBox, WC_BUTTONW, u"Offline"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 284, 96, 9, kSparseFileBox, WC_BUTTONW, u"Sparce File"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 294, 96, 9, kInRomBox, WC_BUTTONW, u"In-ROM"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 304, 96, 9, kRomModuleBox, WC_BUTTONW, u"ROM Module"},
    DLGITEMTEMPLATE{kHiddenIndicator, 0, 2, 314, 96, 9, kRomStaticReferenceBox, WC_BUTTONW, u"ROM Static Refrence"},
};
// WS_VSCROLL only gives the window a scroll bar and its messages. Setting the range and moving the
// controls is left to the dialog procedure.
constexpr DLGTEMPLATE kSaveAs = {
    kDialogStyle | WS_VSCROLL, 0, 0, 0, 103, 105, u"Save File As", u"System", 8, kSaveAsItems};

// Both labels come from the shared library's strings, 18907 and 18901, which shared.cpp defines,
// and not from the program's own "Save" and "Cancel".
constexpr std::array kSaveAsButtons = {
    CommandKey(1, kLibrarySaveString),
    CommandKey(2, kLibraryCancelString),
};

// ---- the set -----------------------------------------------------------------

constexpr std::array kDialogs = {
    platform::res::Dialog{kSaveFileAsTemplate, &kSaveAs},
    platform::res::Dialog{kSelectTemplate, &kSelect},
};
constexpr std::array kMenus = {
    platform::res::Menu{kSelectBarMenu, kSelectMenuItems},
};
// The middle number names the bar's menu. Save File As has 0 there because both its keys send
// commands and neither opens a popup.
constexpr std::array kBars = {
    platform::res::SoftKeyBar{kSaveFileAsBar, 0, kSaveAsButtons},
    platform::res::SoftKeyBar{kSelectBar, kSelectBarMenu, kSelectButtons},
};

}  // namespace

extern const platform::res::ResourceSet kBrowserResources;
const platform::res::ResourceSet kBrowserResources = {kMenus, kBars, kDialogs, {}, {}, {}, {}, nullptr};

}  // namespace tintora
