// Running one of the program's dialog templates modally.
#pragma once

#include "platform/windows.h"

// The dialog's result, or -1 when the template is missing or the dialog
// cannot run. `object` arrives as the creation parameter of WM_INITDIALOG.
INT_PTR RunDialogTemplate(UINT templateId, HWND owner, DLGPROC proc, void* object);

// A chooser's soft keys: Done (or the platform's OK) keeps the choice and
// ends the dialog with 0, Cancel ends it with 1.
bool IsChooserDone(WPARAM commandParam);
// Ends the dialog for Done or Cancel; false, with nothing done, for any other
// command.
bool EndChooserOnSoftKey(HWND dialog, WPARAM commandParam);

// Whether a WM_GETDLGCODE query (its lParam) is about a key press or
// release of one of `keys`.
bool IsDialogCodeQueryFor(LPARAM message, const int* keys, int keyCount);

// The height of `font` in the window's context, from its text metrics.
int FontHeightIn(HWND window, HFONT font);

// For a dialog that scrolls its own drawing: moves the scroll bar as a
// WM_VSCROLL request asks (a line of `line` pixels or a page) and returns
// the position, which the bar keeps within the range.
int ScrollForBar(HWND dialog, WPARAM request, int position, int line);
