// Windows, messages, input, menus, dialogs, message boxes, resources loaded
// through a module, system metrics and colours.
#pragma once

#include "platform/gdi.h"
#include "platform/wintypes.h"

// WPARAM, LPARAM and LRESULT are pointer-wide (uintptr_t and intptr_t), so a message can carry an
// address in either parameter and hand one back. A procedure that narrows them to int or LONG
// loses the upper half on a 64-bit build.
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// INT_PTR and LRESULT are both intptr_t, so this is the same function type as WNDPROC and the
// compiler does not notice when one is passed for the other.
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);

// ---- messages ------------------------------------------------------------

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_INITDIALOG 0x0110
// By convention LOWORD(wParam) is the command or control id. A request handed over by a second
// copy also arrives as this message, with lParam pointing at its UTF-16 text; that text lives just
// as long as the request is being served, so a handler that keeps it must copy it.
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENUPOPUP 0x0117
#define WM_CTLCOLORSTATIC 0x0138
// The position comes as two signed 16-bit halves of lParam. Read them with GET_X_LPARAM and
// GET_Y_LPARAM: during capture x can be -5, which plain LOWORD would return as 65531.
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_CAPTURECHANGED 0x0215
#define WM_HOTKEY 0x0312
#define WM_USER 0x0400

#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

#define MK_LBUTTON 0x0001

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Blocks until a message arrives; returns 0 for WM_QUIT, -1 on error.
BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL IsDialogMessageW(HWND dialog, MSG* msg);
DWORD GetTickCount();
void Sleep(DWORD milliseconds);
// The time of the message last taken from the queue, on the clock input
// happens on: for a key message, when the key was pressed.
LONG GetMessageTime();

// A timer posts WM_TIMER (wParam: its id) to its window each time `elapse`
// milliseconds pass on the input clock, while the program waits for input.
// Setting an id again restarts it. Timers here post messages only: a
// TIMERPROC is refused (0).
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// ---- window classes and windows ------------------------------------------

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

// Height comes before width and y before x, the reverse of CreateWindowExW's arguments, so
// positional initialisation is easy to get wrong. style is a signed LONG here and negative with
// WS_POPUP; test its bits with &, not by comparing with zero.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
// Two bits, WS_BORDER | WS_DLGFRAME. A window with just a border gives style & WS_CAPTION =
// 0x00800000, which is not zero, so compare the masked value with WS_CAPTION.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// Extended styles have their own parameter and reuse bit values: this one equals WS_CHILD and the
// next equals WS_POPUP. Passed as a plain style it compiles and means something else.
#define WS_EX_NODRAG 0x40000000L
#define WS_EX_CAPTIONOKBTN 0x80000000L

// The cast makes this the smallest int, -2147483648. Check for it before any arithmetic on a
// coordinate, since subtracting even 1 overflows.
#define CW_USEDEFAULT ((int)0x80000000)

#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5

// The SWP_NO flags switch parts of the call off, so 0 means move, resize and restack at once. To
// show a window where it stands, combine the first three with SWP_SHOWWINDOW: 0x47.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

// The same value as a null handle, so the result of a failed lookup passed as the window to follow
// reads as a request for the top.
#define HWND_TOP ((HWND)0)

ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* out);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LONG_PTR GetWindowLongW(HWND window, int index);
LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value);
HWND GetParent(HWND window);
HWND GetWindow(HWND window, UINT relation);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
int GetDlgCtrlID(HWND window);
int GetClassNameW(HWND window, LPWSTR out, int max);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR out, int max);
int GetWindowTextLengthW(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);  // screen pixels
BOOL SetWindowPos(HWND window, HWND after, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
HWND WindowFromPoint(POINT point);
HWND FindWindowW(LPCWSTR className, LPCWSTR title);  // also finds the window of a running copy
HWND GetDesktopWindow();

// The vertical scroll bar (SB_VERT; a horizontal one is not offered). It
// shows while the range holds more than a page, and then takes its width
// from the client area, which the window learns with WM_SIZE. A tap on the
// track above or below the thumb sends the window WM_VSCROLL with
// SB_PAGEUP or SB_PAGEDOWN; the window scrolls itself.
#define SB_VERT 1
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS)
// Set cbSize to sizeof(SCROLLINFO) and fMask to the fields meant before a call. nMax is inclusive:
// 0 to 99 with a page of 20 ends at position 80, 99 - 20 + 1. nPage is unsigned and makes that sum
// unsigned: with nMax 9 it gives 4294967286, not -10, so cast nPage to int first.
struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);  // the new position
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
// Belongs in WM_PAINT and is paired with EndPaint on the same PAINTSTRUCT. It also marks the
// update area as valid; a handler that returns without it, or without ValidateRect, is sent
// WM_PAINT over and over.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);  // NULL: the whole screen
int ReleaseDC(HWND window, HDC hdc);

HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// ---- keys ----------------------------------------------------------------

#define VK_LBUTTON 0x01
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F12 0x7B
// Telephone names of the same keys.
#define VK_TSOFT1 VK_F1
#define VK_TSOFT2 VK_F2
#define VK_TTALK VK_F3
#define VK_TEND VK_F4
#define VK_TSTAR VK_F8
#define VK_TPOUND VK_F9
// An alias, not a new code: a switch with both VK_TBACK and VK_ESCAPE has a duplicate case and
// does not compile. VK_BACK, 0x08, is a different key value.
#define VK_TBACK VK_ESCAPE
#define VK_TACTION VK_RETURN

SHORT GetKeyState(int key);
SHORT GetAsyncKeyState(int key);

// ---- keyboard accelerators -----------------------------------------------

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// fVirt combines the flags above. With FVIRTKEY, key is a VK_ code, without it a character:
// Ctrl+F1 is FVIRTKEY | FCONTROL = 0x09 with key 0x70. cmd arrives as the id in WM_COMMAND.
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int TranslateAcceleratorW(HWND window, HACCEL table, MSG* msg);

// ---- resources of a module -----------------------------------------------

#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
// Strings are stored in blocks of sixteen, named from 1, so a string id is not a resource name:
// string 100 is entry 4 of block 100 / 16 + 1 = 7.
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR out, int max);  // 0 when missing
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);                  // shared: never destroyed by the caller
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);              // the caller deletes it
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// HGLOBAL is plain void*, so an HRSRC passed here by mistake is accepted by the compiler; the
// argument has to be what LoadResource returned.
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_WAIT MAKEINTRESOURCE(32514)
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HCURSOR SetCursor(HCURSOR cursor);
int ShowCursor(BOOL show);

// ---- menus ---------------------------------------------------------------

#define MF_STRING 0x00000000u
#define MF_BYCOMMAND 0x00000000u
#define MF_UNCHECKED 0x00000000u
#define MF_ENABLED 0x00000000u
#define MF_GRAYED 0x00000001u
#define MF_DISABLED 0x00000002u
#define MF_CHECKED 0x00000008u
#define MF_POPUP 0x00000010u
#define MF_BYPOSITION 0x00000400u
#define MF_SEPARATOR 0x00000800u
#define MFS_CHECKED MF_CHECKED

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
// With MF_POPUP, idOrPopup holds the submenu's HMENU cast to an integer, otherwise the command id.
// An attached submenu is destroyed along with its parent.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Compare with (DWORD)-1 before masking: that value has every bit set, so & MF_CHECKED would
// report a missing item as checked.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);  // previous state, or (DWORD)-1
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringW(HMENU menu, UINT item, LPWSTR out, int max, UINT flags);

// ---- dialogs -------------------------------------------------------------

struct DLGTEMPLATE;  // see platform/resource.h

#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

// WM_GETDLGCODE (wParam: the key) is asked of the focused control, or of
// the dialog itself when it has no focusable controls; for a dialog the
// dialog procedure's return value is the answer. Keys it does not want are
// the dialog manager's: Up/Down move the focus, Left/Right step a spinner,
// Enter is IDOK, Back is IDCANCEL (or deletes in an edit field).
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_WANTCHARS 0x0080

#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_CENTER 0x0800L

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DLGTEMPLATE* dialog, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR out, int max);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
BOOL MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits();

// ---- the clipboard -------------------------------------------------------
// The program's data goes in local memory blocks (LocalAlloc), which the
// clipboard owns once set. A device picture put as CF_DIB (a packed bitmap:
// header, colours, rows) is offered to the other programs of the desktop or
// the browser; what they offer arrives as registered formats named by
// their MIME types ("image/png"), each holding the bytes of a file of that
// type, read when asked for and never more than kMaxClipboardBytes.

#define CF_DIB 8
inline constexpr size_t kMaxClipboardBytes = size_t{1} << 30;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();  // what was set since EmptyClipboard is offered now
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
// NULL when the format is not offered or its data cannot be had; the last
// error is ERROR_FILE_TOO_LARGE when it passes kMaxClipboardBytes.
HANDLE GetClipboardData(UINT format);
UINT EnumClipboardFormats(UINT format);  // 0 starts; 0 after the last
UINT RegisterClipboardFormatW(LPCWSTR name);
int GetClipboardFormatNameW(UINT format, LPWSTR name, int size);

// ---- message boxes -------------------------------------------------------

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_YESNO 0x00000004u
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION 0x00000040u
#define MB_ICONASTERISK MB_ICONINFORMATION
#define MB_DEFBUTTON2 0x00000100u
#define MB_SETFOREGROUND 0x00010000u

// Returns the id of the chosen button, so compare it with IDYES or IDOK. Both answers of MB_YESNO
// are nonzero (6 and 7), and a plain truth test takes No for Yes.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
BOOL MessageBeep(UINT type);

// ---- system metrics, colours, parameters ---------------------------------

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXSMICON 49
#define SM_CYSMICON 50

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_STATIC 25
#define COLOR_STATICTEXT 26

int GetSystemMetrics(int index);
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);  // shared; never deleted

#define SPI_GETWORKAREA 48
#define SPI_SETSIPINFO 224
#define SPI_GETSIPINFO 225
#define SPI_GETPLATFORMTYPE 257
#define SPI_GETOEMINFO 258

// data is a void*, so the compiler cannot check it: its type follows from action, a RECT for
// SPI_GETWORKAREA, for example.
BOOL SystemParametersInfoW(UINT action, UINT param, void* data, UINT winIni);
