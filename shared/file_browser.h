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
