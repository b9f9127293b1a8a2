// The program's own dialogs: the colour and pen width choosers (121, 131),
// the new image dialog (114) and the image properties dialog (124), each
// with its soft-key bar and the bar's menu.
#include <array>

#include "platform/commctrl.h"
#include "platform/resource.h"
#include "platform/shell.h"

namespace tintora {

namespace {

using platform::res::MenuItem;
using platform::res::SoftKeyButton;

constexpr WORD kDone = 40034;
constexpr WORD kCancel = 40036;
constexpr WORD kDoneString = 59;
constexpr WORD kCancelString = 57;
constexpr DWORD kDialogStyle = DS_SETFONT | WS_POPUP | WS_CAPTION;

constexpr DLGTEMPLATE kColorChooser = {kDialogStyle, 0, 0, 0, 186, 95, u"Select Color", u"System", 8, {}};
constexpr DLGTEMPLATE kPenWidthChooser = {kDialogStyle, 0, 0, 0, 186, 95, u"Select Pen Width", u"System", 8, {}};
constexpr DLGTEMPLATE kImageProperties = {kDialogStyle, 0, 0, 0, 186, 95, u"Image Properties", u"System", 8, {}};

constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | SS_LEFT;
constexpr DWORD kFieldStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_NUMBER | ES_AUTOHSCROLL;
constexpr DWORD kSpinnerStyle = WS_CHILD | WS_VISIBLE | UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT |
                                UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_HORZ;

constexpr std::array kNewImageItems = {
    DLGITEMTEMPLATE{kLabelStyle, 0, 2, 2, 96, 10, 65535, WC_STATICW, u"Width:"},
    DLGITEMTEMPLATE{kFieldStyle, 0, 2, 12, 96, 11, 1003, WC_EDITW, u""},
    DLGITEMTEMPLATE{kSpinnerStyle, 0, 96, 11, 16, 9, 501, UPDOWN_CLASSW, u"Spin1"},
    DLGITEMTEMPLATE{kLabelStyle, 0, 2, 24, 95, 10, 65535, WC_STATICW, u"Height:"},
    DLGITEMTEMPLATE{kFieldStyle, 0, 2, 34, 96, 11, 1004, WC_EDITW, u""},
    DLGITEMTEMPLATE{kSpinnerStyle, 0, 96, 33, 16, 9, 502, UPDOWN_CLASSW, u"Spin1"},
};

constexpr DLGTEMPLATE kNewImage = {kDialogStyle, 0, 0, 0, 186, 95, u"New Image Options", u"System", 8, kNewImageItems};

constexpr std::array kDialogs = {
    platform::res::Dialog{114, &kNewImage},
    platform::res::Dialog{121, &kColorChooser},
    platform::res::Dialog{124, &kImageProperties},
    platform::res::Dialog{131, &kPenWidthChooser},
};

constexpr std::array kDoneCancelMenu = {
    MenuItem{MF_STRING, kDone, u"Done", {}},
    MenuItem{MF_STRING, kCancel, u"Cancel", {}},
};
constexpr std::array kDoneMenu = {
    MenuItem{MF_STRING, kDone, u"Done", {}},
};

constexpr std::array kMenus = {
    platform::res::Menu{115, kDoneCancelMenu},
    platform::res::Menu{122, kDoneCancelMenu},
    platform::res::Menu{125, kDoneMenu},
    platform::res::Menu{132, kDoneCancelMenu},
};

constexpr std::array kDoneCancelButtons = {
    SoftKeyButton{0xFFFE, kDone, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, kDoneString, 0, 0xFFFF},
    SoftKeyButton{0xFFFE, kCancel, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, kCancelString, 0, 0xFFFF},
};
constexpr std::array kDoneButton = {
    SoftKeyButton{0xFFFE, kDone, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, kDoneString, 0, 0xFFFF},
};

constexpr std::array kBars = {
    platform::res::SoftKeyBar{115, 115, kDoneCancelButtons},
    platform::res::SoftKeyBar{122, 122, kDoneCancelButtons},
    platform::res::SoftKeyBar{125, 125, kDoneButton},
    platform::res::SoftKeyBar{132, 132, kDoneCancelButtons},
};

constexpr std::array kStrings = {
    platform::res::String{57, u"Cancel"},
    platform::res::String{59, u"Done"},
};

}  // namespace

extern const platform::res::ResourceSet kDialogResources;
const platform::res::ResourceSet kDialogResources = {kMenus, kBars, kDialogs, kStrings, {}, {}, {}, nullptr};

}  // namespace tintora
