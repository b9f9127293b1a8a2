// The program's own dialogs: the colour and pen width choosers (121, 131),
// the new image dialog (114) and the image properties dialog (124), each
// with its soft-key bar and the bar's menu.
#include <array>

#include "platform/commctrl.h"
#include "platform/resource.h"
#include "resources/resource_ids.h"
#include "resources/soft_keys.h"

namespace tintora {

namespace {

using platform::res::MenuItem;

constexpr DWORD kDialogStyle = DS_SETFONT | WS_POPUP | WS_CAPTION;

// This template and the two after it have no items, so Windows creates the dialog without child
// controls.
constexpr DLGTEMPLATE kColorChooser = {kDialogStyle, 0, 0, 0, 186, 95, u"Select Color", u"System", 8, {}};
constexpr DLGTEMPLATE kPenWidthChooser = {kDialogStyle, 0, 0, 0, 186, 95, u"Select Pen Width", u"System", 8, {}};
constexpr DLGTEMPLATE kImageProperties = {kDialogStyle, 0, 0, 0, 186, 95, u"Image Properties", u"System", 8, {}};

constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | SS_LEFT;
// ES_NUMBER refuses typed characters other than digits, but it allows an empty field and sets no
// limit on the value, so whoever reads the number must still check it.
constexpr DWORD kFieldStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_NUMBER | ES_AUTOHSCROLL;
// UDS_AUTOBUDDY ties the spinner to the control created just before it, UDS_SETBUDDYINT writes its
// position into that control, and UDS_WRAP carries it from one end of the range to the other.
constexpr DWORD kSpinnerStyle =
    WS_CHILD | WS_VISIBLE | UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_HORZ;

// Each spinner must come directly after its field, or it would attach itself to another control.
// UDS_ALIGNRIGHT then places it at the field's right edge and narrows the field to make room.
constexpr std::array kNewImageItems = {
    DLGITEMTEMPLATE{kLabelStyle, 0, 2, 2, 96, 10, 65535, WC_STATICW, u"Width:"},
    DLGITEMTEMPLATE{kFieldStyle, 0, 2, 12, 96, 11, kWidthField, WC_EDITW, u""},
    DLGITEMTEMPLATE{kSpinnerStyle, 0, 96, 11, 16, 9, kWidthSpinner, UPDOWN_CLASSW, u"Spin1"},
    DLGITEMTEMPLATE{kLabelStyle, 0, 2, 24, 95, 10, 65535, WC_STATICW, u"Height:"},
    DLGITEMTEMPLATE{kFieldStyle, 0, 2, 34, 96, 11, kHeightField, WC_EDITW, u""},
    DLGITEMTEMPLATE{kSpinnerStyle, 0, 96, 33, 16, 9, kHeightSpinner, UPDOWN_CLASSW, u"Spin1"},
};

constexpr DLGTEMPLATE kNewImage = {kDialogStyle, 0, 0, 0, 186, 95, u"New Image Options", u"System", 8, kNewImageItems};

constexpr std::array kDialogs = {
    platform::res::Dialog{kNewImageTemplate, &kNewImage},
    platform::res::Dialog{kColorChooserTemplate, &kColorChooser},
    platform::res::Dialog{kImagePropertiesTemplate, &kImageProperties},
    platform::res::Dialog{kPenWidthChooserTemplate, &kPenWidthChooser},
};

// Three of the menus below share this array, so an entry added here appears in all three dialogs.
constexpr std::array kDoneCancelMenu = {
    MenuItem{MF_STRING, kDoneCommand, u"Done", {}},
    MenuItem{MF_STRING, kCancelCommand, u"Cancel", {}},
};
constexpr std::array kDoneMenu = {
    MenuItem{MF_STRING, kDoneCommand, u"Done", {}},
};

// Each menu has the number of its bar, not of its dialog: the new image dialog is template 114,
// with bar and menu 115.
constexpr std::array kMenus = {
    platform::res::Menu{kNewImageBar, kDoneCancelMenu},
    platform::res::Menu{kColorChooserBar, kDoneCancelMenu},
    platform::res::Menu{kImagePropertiesBar, kDoneMenu},
    platform::res::Menu{kPenWidthChooserBar, kDoneCancelMenu},
};

// The keys send the same commands as the menu entries, so a dialog handles each choice once.
constexpr std::array kDoneCancelButtons = {
    CommandKey(kDoneCommand, kDoneString),
    CommandKey(kCancelCommand, kCancelString),
};
constexpr std::array kDoneButton = {
    CommandKey(kDoneCommand, kDoneString),
};

constexpr std::array kBars = {
    platform::res::SoftKeyBar{kNewImageBar, kNewImageBar, kDoneCancelButtons},
    platform::res::SoftKeyBar{kColorChooserBar, kColorChooserBar, kDoneCancelButtons},
    platform::res::SoftKeyBar{kImagePropertiesBar, kImagePropertiesBar, kDoneButton},
    platform::res::SoftKeyBar{kPenWidthChooserBar, kPenWidthChooserBar, kDoneCancelButtons},
};

// These are strings 57 and 59. New numbers must also avoid 1, 56 and 102, which app.cpp uses in
// the same module.
constexpr std::array kStrings = {
    platform::res::String{kCancelString, u"Cancel"},
    platform::res::String{kDoneString, u"Done"},
};

}  // namespace

extern const platform::res::ResourceSet kDialogResources;
const platform::res::ResourceSet kDialogResources = {kMenus, kBars, kDialogs, kStrings, {}, {}, {}, nullptr};

}  // namespace tintora
