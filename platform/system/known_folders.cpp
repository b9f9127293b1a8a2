/*
 * Gives the device path of a well-known folder and, when `create` is set, makes the folder if it
 * is missing. An unknown folder number fails and leaves an empty path. The caller's buffer must
 * have room for MAX_PATH characters.
 */
#include <string>
#include <string_view>

#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/wstring.h"

BOOL SHGetSpecialFolderPath(HWND, LPWSTR path, int folder, BOOL create) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    path[0] = 0;
    std::u16string_view device;
    switch (folder) {
        case CSIDL_PERSONAL: device = u"\\My Documents"; break;
        case CSIDL_MYPICTURES: device = u"\\My Documents\\My Pictures"; break;
        case CSIDL_WINDOWS: device = u"\\Windows"; break;
        case CSIDL_PROGRAM_FILES: device = u"\\Program Files"; break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
    lstrcpynW(path, device.data(), MAX_PATH);
    if (create && GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
        // Each folder of the path, so that the pictures folder can be made
        // while the documents folder is missing too.
        for (size_t cut = device.find(u'\\', 1);; cut = device.find(u'\\', cut + 1)) {
            // For the pictures folder cut is 13, then npos: "\My Documents" comes first, then the
            // whole path.
            std::u16string part(device.substr(0, cut));
            CreateDirectoryW(part.c_str(), nullptr);
            if (cut == std::u16string_view::npos) break;
        }
        // CreateDirectoryW's results are ignored, as it fails for a folder already there; this
        // test decides.
        if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return FALSE;
    }
    return TRUE;
}
