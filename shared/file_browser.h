// The program's Open and Save As choosers: the platform's own pickers where
// the device has them, the program's own Select and Save File As dialogs
// otherwise.
#pragma once

#include "platform/windows.h"

class CFileBrowser {
public:
    static bool ShowOpen(OPENFILENAMEW& request);
    static bool ShowSave(OPENFILENAMEW& request);
};

// Splits a path into drive ("C:" or empty), folder (with its trailing
// separator), name and extension (without the dot). Each output holds at
// least MAX_PATH characters; a longer part is cut.
void SplitPath(LPCWSTR path, LPWSTR drive, LPWSTR folder, LPWSTR name, LPWSTR extension);

// Creates the library's shared settings key when it is missing.
void EnsureSharedKey();

// Counts the storage cards (the writable mount folders of the root), calling
// callback, when given, with each card's folder name.
typedef void (*StorageCardCallback)(void* context, LPCWSTR cardName);
int EnumStorageCards(StorageCardCallback callback, void* context);

// The Select dialog (kSelectTemplate); its creation parameter is the request.
// Ends with 1 when a file was chosen into lpstrFile, 2 when cancelled and
// kNoSoftKeyBarResult when its soft-key bar cannot be made.
INT_PTR SelectDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
