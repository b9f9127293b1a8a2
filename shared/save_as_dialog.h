// The Save File As dialog (kSaveFileAsTemplate): a name, a folder of the
// documents folder, a storage location and a type make the path to write.
#pragma once

#include "platform/windows.h"

// Its creation parameter is the request. Ends with 1 when confirmed (the
// path in lpstrFile, the type's number in nFilterIndex), 2 when cancelled
// and kNoSoftKeyBarResult when its soft-key bar cannot be made.
INT_PTR SaveAsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
