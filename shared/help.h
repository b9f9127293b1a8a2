// Opens the program's help page (named like the program file, with ".htm",
// beside it or in the Windows folder) at a topic anchor.
#pragma once

#include "platform/windows.h"

// The topic is the string `topicStringId` of g_instance. Nothing is shown on
// failure.
void ShowHelp(HWND window, UINT topicStringId);
