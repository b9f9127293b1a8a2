#include "platform/wintypes.h"

namespace {
// One thread runs the program; the error belongs to it alone.
thread_local DWORD t_lastError = ERROR_SUCCESS;
}  // namespace

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD error) { t_lastError = error; }
