// Running one of the program's dialog templates modally, and what its
// dialogs share.
#pragma once

#include "platform/windows.h"

// The dialog's result, or -1 when the template is missing or the dialog
// cannot run. `object` arrives as the creation parameter of WM_INITDIALOG.
INT_PTR RunDialogTemplate(UINT templateId, HWND owner, DLGPROC proc, void* object);
// DoModal's result from a dialog's that ends with 0 for Done: -1 when the
// dialog could not run, 1 for any other ending.
int DoneOrOtherEnding(INT_PTR dialogResult);

// The set-up every dialog of the program begins with: full-screen, with its
// soft-key bar (and optionally the Back key delivered as WM_HOTKEY), and
// its title. False when the bar cannot be made.
bool SetUpFullScreenDialog(HWND dialog, UINT softKeyBar, LPCWSTR title, bool overrideBackKey);

// A regular-weight font of the face, points tall on the screen the owner is
// shown on; the caller deletes it.
HFONT CreateDialogFont(HWND owner, LPCWSTR face, int points);

// Whether a WM_GETDLGCODE query (its lParam) is about a key press or
// release of one of `keys`.
bool IsDialogCodeQueryFor(LPARAM message, const int* keys, int keyCount);

// The height of `font` in the window's context, from its text metrics.
int FontHeightIn(HWND window, HFONT font);

// For a dialog that scrolls its own drawing: moves the scroll bar as a
// WM_VSCROLL request asks (a line of `line` pixels or a page) and returns
// the position, which the bar keeps within the range.
int ScrollForBar(HWND dialog, WPARAM request, int position, int line);
