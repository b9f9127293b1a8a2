// Core services: files by device path, the registry, modules and their
// version blocks, processes, the code page, the system version.
#pragma once

#include <cstdio>

#include "platform/wintypes.h"

// ---- files ---------------------------------------------------------------
// Paths are device paths: wide, backslash separated, rooted at "\".

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
// All bits are set here, so testing a failed result for FILE_ATTRIBUTE_DIRECTORY would come out
// true. Compare with this value before looking at single bits.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
// Also a possible low half of a real size: 0x1FFFFFFFF bytes has this low half and a high half of
// 1.
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define MOVEFILE_REPLACE_EXISTING 0x00000001u

// Left incomplete here, so code that sees only this header can pass a pointer, in practice null,
// but cannot build an object.
struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    // The size is split in two halves. Widen the high one to 64 bits before shifting it: 5 GiB is
    // high 1 and low 0x40000000.
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
};

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
// Reaching the end of the file is a success with a count of 0, so a read loop must test the count
// as well as the result.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, OVERLAPPED* overlapped);
BOOL FlushFileBuffers(HANDLE file);
// The distance is signed: -4 with FILE_END lands four bytes before the end.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL CloseHandle(HANDLE object);
BOOL DeleteFileW(LPCWSTR path);
BOOL MoveFileW(LPCWSTR from, LPCWSTR to);
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);  // REPLACE_EXISTING replaces atomically
BOOL CreateDirectoryW(LPCWSTR path, SECURITY_ATTRIBUTES* security);
BOOL RemoveDirectoryW(LPCWSTR path);
DWORD GetFileAttributesW(LPCWSTR path);
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);
// The first match is already in `data` on return, so a loop uses it before calling FindNextFileW.
// Failure is INVALID_HANDLE_VALUE, not NULL, and the handle is closed by FindClose, not
// CloseHandle.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE find);
BOOL GetFileTime(HANDLE file, FILETIME* created, FILETIME* accessed, FILETIME* written);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localTime);
void GetSystemTimeAsFileTime(FILETIME* now);

// The C run time's streams on a device path (mode as for fopen, wide).
FILE* _wfopen(LPCWSTR path, LPCWSTR mode);

// 32 unpredictable bits, for names nobody can guess ahead.
DWORD Random();

// ---- the registry --------------------------------------------------------

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
// The unsigned literal goes through ULONG_PTR, so with 64-bit pointers it is zero-extended to
// 0x0000000080000001. The value is a marker to compare with, not an address to follow.
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_READ 0x20019u
// KEY_READ and KEY_WRITE share the bit 0x20000, so `access & KEY_WRITE` is non-zero even for
// KEY_READ. Test KEY_SET_VALUE or KEY_CREATE_SUB_KEY to tell whether writing was asked for.
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

typedef DWORD REGSAM;

// The registry calls return an error code in which 0 is success, the reverse of the BOOL functions
// above.
LONG RegCreateKeyExW(HKEY parent, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                     SECURITY_ATTRIBUTES* security, HKEY* result, DWORD* disposition);
LONG RegOpenKeyExW(HKEY parent, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);
// `size` goes in as the buffer's capacity and comes out as the data's length, both in bytes rather
// than characters.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// For REG_SZ the byte count includes the terminator: "yes" is 8 bytes with two-byte characters.
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
LONG RegDeleteKeyW(HKEY parent, LPCWSTR subKey);
LONG RegCloseKey(HKEY key);

// ---- local memory --------------------------------------------------------
// Fixed blocks: the handle is the block's address. The clipboard's data
// travels in them.

typedef HANDLE HLOCAL;
#define LMEM_FIXED 0x0000u
#define LMEM_ZEROINIT 0x0040u
// LMEM_FIXED is zero, so this equals LMEM_ZEROINIT alone, and a test with & can never detect the
// fixed flag.
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

HLOCAL LocalAlloc(UINT flags, size_t bytes);  // NULL when it cannot be had
HLOCAL LocalFree(HLOCAL block);               // NULL once freed
size_t LocalSize(HLOCAL block);

// ---- modules, libraries, processes ---------------------------------------

DWORD GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD max);  // a device path
HMODULE GetModuleHandleW(LPCWSTR name);
HMODULE LoadLibraryW(LPCWSTR name);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddressW(HMODULE module, LPCWSTR name);
// Being a macro, this rewrites the bare name wherever it follows this header, so a narrow string
// literal as the name does not compile.
#define GetProcAddress GetProcAddressW

struct STARTUPINFOW;
struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
// `commandLine` is not const, so pass a writable buffer rather than a literal. After success the
// caller closes both handles in `info`.
BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, SECURITY_ATTRIBUTES* processAttributes,
                    SECURITY_ATTRIBUTES* threadAttributes, BOOL inherit, DWORD flags, void* environment,
                    LPCWSTR directory, STARTUPINFOW* startup, PROCESS_INFORMATION* info);

// ---- version blocks ------------------------------------------------------

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    // Each version half packs two 16-bit numbers, the more significant on top: 0x00050002 reads as
    // 5.2.
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
#define VS_FF_DEBUG 0x00000001u
#define VS_FF_PRERELEASE 0x00000002u

DWORD GetFileVersionInfoSizeW(LPCWSTR path, DWORD* handle);
BOOL GetFileVersionInfoW(LPCWSTR path, DWORD handle, DWORD size, void* data);
// Call after the size has been asked for and the block filled. `*value` points into the block, so
// it is valid only as long as the block is.
BOOL VerQueryValueW(const void* block, LPCWSTR subBlock, void** value, UINT* length);

// ---- system version ------------------------------------------------------

struct OSVERSIONINFOW {
    // The caller sets this to the structure's size before calling GetVersionExW.
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
#define VER_PLATFORM_WIN32_CE 3
BOOL GetVersionExW(OSVERSIONINFOW* info);

// ---- code page -----------------------------------------------------------
// The default code page is a single-byte one (ISO 8859-1): every character
// of it converts to wide text and back unchanged; others become '?'.

#define CP_ACP 0
#define CP_UTF8 65001

// A `narrowSize` of 0 only asks for the bytes needed, and a `wideCount` of -1 counts the
// terminator too: "é" then needs 3 bytes in UTF-8 but 2 in the default code page.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR narrow, int narrowSize,
                        LPCSTR defaultChar, BOOL* usedDefault);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR narrow, int narrowCount, LPWSTR wide, int wideSize);
