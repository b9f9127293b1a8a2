// The word beside the phone when a picture from outside (the command line,
// a second start, a drop, an upload, the clipboard) cannot be opened: the
// phone itself shows nothing then, so the window or the page around it says
// "Not opened: NAME: REASON".
#pragma once

#include "imagefile/text_string.h"
#include "platform/windows.h"

// error is the last error the picture readers left.
void TellNotOpened(LPCWSTR name, DWORD error);

// The same for a path: the name is its last part.
void TellPathNotOpened(const CTextString& path, DWORD error);

// The name the clipboard goes by in that word.
extern const WCHAR kClipboardName[];
