// The telephone shell: soft-key menu bars, full-screen dialogs, the Back
// key, activation and input-panel handling, special folders, launching
// programs and documents, and the file-name dialogs.
#pragma once

#include "platform/commctrl.h"
#include "platform/user.h"

// ---- soft-key menu bars --------------------------------------------------

struct SHMENUBARINFO {
    DWORD cbSize;  // kMenuBarInfoSize
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;  // soft-key bar resource
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;  // receives the bar
    COLORREF clrBk;
};
// The record's size on the phone (its 32-bit layout), whatever this build's.
constexpr DWORD kMenuBarInfoSize = 36;
#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HMENU 0x0010

BOOL SHCreateMenuBar(SHMENUBARINFO* info);
HWND SHFindMenuBar(HWND window);

#define SHCMBM_SETSUBMENU (WM_USER + 400)
#define SHCMBM_GETSUBMENU (WM_USER + 401)
#define SHCMBM_GETMENU (WM_USER + 402)
#define SHCMBM_OVERRIDEKEY (WM_USER + 403)  // 1427
#define SHMBOF_NODEFAULT 0x00000001
#define SHMBOF_NOTIFY 0x00000002

// The bar's buttons, addressed by command.
#define TB_GETBUTTONINFOW (WM_USER + 63)  // 0x043F
#define TB_SETBUTTONINFOW (WM_USER + 64)  // 0x0440
#define TB_GETBUTTONINFO TB_GETBUTTONINFOW
#define TB_SETBUTTONINFO TB_SETBUTTONINFOW
#define TBIF_IMAGE 0x00000001
#define TBIF_TEXT 0x00000002
#define TBIF_STATE 0x00000004
#define TBIF_STYLE 0x00000008
#define TBIF_LPARAM 0x00000010
#define TBIF_COMMAND 0x00000020
#define TBIF_SIZE 0x00000040
#define TBSTATE_ENABLED 0x04
#define TBSTYLE_BUTTON 0x0000
#define TBSTYLE_DROPDOWN 0x0008
#define TBSTYLE_AUTOSIZE 0x0010

struct TBBUTTONINFOW {
    UINT cbSize;  // kButtonInfoSize
    DWORD dwMask;
    int idCommand;
    int iImage;
    BYTE fsState;
    BYTE fsStyle;
    WORD cx;
    DWORD_PTR_T lParam;  // a button's popup menu
    LPWSTR pszText;
    int cchText;
};
// The record's size on the phone (its 32-bit layout), whatever this build's.
constexpr DWORD kButtonInfoSize = 32;
typedef TBBUTTONINFOW TBBUTTONINFO;

// ---- full-screen dialogs and the Back key --------------------------------

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
#define SHIDIM_FLAGS 0x0001
#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010
#define SHIDIF_EMPTYMENU 0x0020
#define SHIDIF_WANTSCROLLBAR 0x0040

BOOL SHInitDialog(SHINITDLGINFO* info);
// Gives a Back key press that a dialog took over to its focused control.
void SHSendBackToFocusWindow(UINT message, WPARAM wParam, LPARAM lParam);

struct SHACTIVATEINFO {
    DWORD cbSize;  // kActivateInfoSize
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
};
// The record's size on the phone (its 32-bit layout), whatever this build's.
constexpr DWORD kActivateInfoSize = 12;
BOOL SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info, DWORD flags);
BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);

// ---- the soft input panel ------------------------------------------------

struct SIPINFO {
    DWORD cbSize;  // kSipInfoSize
    DWORD fdwFlags;
    RECT rcVisibleDesktop;
    RECT rcSipRect;
    DWORD dwImDataSize;
    void* pvImData;
};
// The record's size on the phone (its 32-bit layout), whatever this build's.
constexpr DWORD kSipInfoSize = 48;
#define SIPF_OFF 0x00000000
#define SIPF_ON 0x00000001
#define SIPF_DOCKED 0x00000002
#define SIPF_LOCKED 0x00000004

BOOL SHSipInfo(UINT action, UINT param, void* data, UINT winIni);

// ---- special folders -----------------------------------------------------

#define CSIDL_PERSONAL 0x0005
#define CSIDL_WINDOWS 0x0024
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_MYPICTURES 0x0027

BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int folder, BOOL create);

// ---- launching -----------------------------------------------------------

struct SHELLEXECUTEINFO {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};
BOOL ShellExecuteEx(SHELLEXECUTEINFO* info);

// ---- file-name dialogs ---------------------------------------------------

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
    DWORD lStructSize;  // kOpenFileNameSize
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
};
// The record's size on the phone (its 32-bit layout), whatever this build's.
constexpr DWORD kOpenFileNameSize = 76;

// The shell picker's request: the request above, then the sort order and
// the extended flags.
struct OPENFILENAMEEX {
    OPENFILENAMEW ofn;
    DWORD dwSortOrder;
    DWORD ExFlags;
};
#define OFN_EXFLAG_DETAILSVIEW 0x00000001
#define OFN_EXFLAG_THUMBNAILVIEW 0x00000002
typedef BOOL (*GETOPENFILENAMEEX)(OPENFILENAMEEX*);

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_EXPLORER 0x00080000
#define OFN_PROPERTY 0x00800000

BOOL GetOpenFileNameW(OPENFILENAMEW* request);
BOOL GetSaveFileNameW(OPENFILENAMEW* request);
