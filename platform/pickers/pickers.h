// The shell's file pickers, as the system library table offers them.
#pragma once

#include "platform/shell.h"

namespace platform::pickers {

// "GetOpenFileNameEx" of "coredll.dll" on devices of OS version 5 and later.
BOOL ThumbnailGetOpenFileNameEx(OPENFILENAMEEX* request);

}  // namespace platform::pickers
