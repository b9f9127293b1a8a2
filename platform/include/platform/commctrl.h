// Controls: static text, edit fields, buttons and check boxes, list boxes,
// spinners (up-down controls) and report-view list views. They are window
// classes registered by the platform; dialogs create them from templates.
#pragma once

#include "platform/user.h"

// Names the window classes, style bits, messages and notification records through which a program
// talks to the controls. A program creates a window of one of these classes, drives it with
// messages, and hears back through notification codes, some of which come with a record that
// starts with NMHDR. The names and numbers follow the Win32 common controls, so code written for
// that interface compiles against them.
#define WC_STATICW u"static"
#define WC_EDITW u"edit"
#define WC_BUTTONW u"button"
#define WC_LISTBOXW u"listbox"
#define UPDOWN_CLASSW u"msctls_updown32"
#define WC_LISTVIEWW u"SysListView32"

// static
#define SS_LEFT 0x0000L
#define SS_CENTER 0x0001L
#define SS_RIGHT 0x0002L
#define SS_NOPREFIX 0x0080L

// edit
#define ES_LEFT 0x0000L
// Left alignment is 0 and cannot be tested as a bit; it is the absence of both the centre and
// right bits.
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_AUTOHSCROLL 0x0080L
#define ES_READONLY 0x0800L
#define ES_NUMBER 0x2000L
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_LIMITTEXT 0x00C5
#define EM_SETREADONLY 0x00CF
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300

// button
#define BS_PUSHBUTTON 0x0000L
// The button kinds are consecutive values, not flags: 3 contains the bits of both 1 and 2, so
// compare the kind as a whole. The prefix is shared with the brush styles in gdi.h, where BS_NULL
// is also 1.
#define BS_DEFPUSHBUTTON 0x0001L
#define BS_CHECKBOX 0x0002L
#define BS_AUTOCHECKBOX 0x0003L
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BN_CLICKED 0

// list box
#define LBS_NOTIFY 0x0001L
// List indices start at 0, so -1 cannot be mistaken for an entry.
#define LB_ERR (-1)
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_FINDSTRINGEXACT 0x01A2
#define LBN_SELCHANGE 1

// spinner: with UDS_AUTOBUDDY the buddy is the control before it; a list box
// buddy steps its selection, an edit buddy (UDS_SETBUDDYINT) its number, no
// thousands separators, default range 0 to 32767
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080
#define UDS_EXPANDABLE 0x0200
// Numbers from WM_USER up belong to the window class, so these mean a spinner request only when
// sent to a spinner.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)  // wParam NULL: keep the buddy, align to it again
#define UDM_GETBUDDY (WM_USER + 106)
// In Win32 the plain range messages pack both limits into 16-bit halves; the 32-bit forms pass
// them separately.
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)

// notifications
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    // Signed, because the codes below are negative: NM_CLICK is -2.
    int code;
};
#define NM_FIRST 0
#define NM_CLICK (NM_FIRST - 2)
#define NM_RETURN (NM_FIRST - 4)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

// list view
#define LVS_REPORT 0x0001
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_NOLABELWRAP 0x0080
#define LVS_ALIGNLEFT 0x0800
// In Win32 such a list stores no item text. The owner sets the count with LVM_SETITEMCOUNT and
// supplies text when LVN_GETDISPINFOW asks for it.
#define LVS_OWNERDATA 0x1000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000
// Extended styles are a separate set of bits, passed with LVM_SETEXTENDEDLISTVIEWSTYLE and not in
// the window style.
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_ONECLICKACTIVATE 0x00000040

#define LVM_FIRST 0x1000
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)

#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002

#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000

struct LVITEMW {
    // LVIF_ bits that say which of the fields below count.
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    // Selects the LVIS_ bits of state that are meant, so selection can change without touching
    // focus.
    UINT stateMask;
    LPWSTR pszText;
    // Size of the buffer at pszText in characters, used when text is being fetched.
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};

struct LVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
};

// List view codes count down from -100, clear of the general ones: LVN_GETDISPINFOW is -177.
#define LVN_FIRST (-100)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_ODSTATECHANGED (LVN_FIRST - 15)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_GETDISPINFOW (LVN_FIRST - 77)
#define LVN_ODFINDITEMW (LVN_FIRST - 79)

struct NMLISTVIEW {
    // The header stays first here and in the records below, so that a receiver can read the code
    // through an NMHDR pointer before casting to the full type.
    NMHDR hdr;
    int iItem;
    int iSubItem;
    // An item has just become selected when LVIS_SELECTED is set here and clear in uOldState.
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};

struct NMLVDISPINFOW {
    NMHDR hdr;
    LVITEMW item;
};

struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

struct NMLVODSTATECHANGE {
    NMHDR hdr;
    // First and last item of the changed range, both included.
    int iFrom;
    int iTo;
    UINT uNewState;
    UINT uOldState;
};

struct LVFINDINFOW {
    UINT flags;
    LPCWSTR psz;
    LPARAM lParam;
    POINT pt;
    UINT vkDirection;
};

struct NMLVFINDITEMW {
    NMHDR hdr;
    int iStart;
    LVFINDINFOW lvfi;
};
