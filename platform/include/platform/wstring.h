// Wide text helpers of the run time: lengths, copies, comparison, case,
// formatting. Formats understand %d %i %u %x %X %c %s %% with flags '-' and
// '0', a width and (for %s) a precision; %s takes wide text.
#pragma once

#include <cstdarg>

#include "platform/wintypes.h"

int lstrlenW(LPCWSTR text);  // 0 for NULL
LPWSTR lstrcpyW(LPWSTR out, LPCWSTR text);
LPWSTR lstrcpynW(LPWSTR out, LPCWSTR text, int max);  // always terminates
LPWSTR lstrcatW(LPWSTR out, LPCWSTR text);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
int _wcsnicmp(LPCWSTR a, LPCWSTR b, size_t count);
int wcsncmp16(LPCWSTR a, LPCWSTR b, size_t count);
LPCWSTR wcsrchr16(LPCWSTR text, WCHAR c);
LPCWSTR wcschr16(LPCWSTR text, WCHAR c);
LPCWSTR wcsstr16(LPCWSTR text, LPCWSTR part);
LPWSTR CharLowerW(LPWSTR text);  // in place; also a single character passed as a pointer value
LPWSTR CharUpperW(LPWSTR text);
WCHAR towlower16(WCHAR c);

int wsprintfW(LPWSTR out, LPCWSTR format, ...);  // at most 1024 characters, as on the platform
int wvsprintfW(LPWSTR out, LPCWSTR format, va_list args);
// Writes at most `max` characters including the terminator; -1 when cut.
int _snwprintf16(LPWSTR out, size_t max, LPCWSTR format, ...);
int _vsnwprintf16(LPWSTR out, size_t max, LPCWSTR format, va_list args);
