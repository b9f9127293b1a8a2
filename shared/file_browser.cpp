/*
 * Asks the user for a file in whichever way the device offers, and holds the path, registry and
 * storage-card helpers around that. ShowOpen tries the thumbnail picker on systems above major
 * version 4, then the platform's picker on a Pocket PC, then the Select dialog; ShowSave chooses
 * between the last two kinds only. Both refresh the platform facts first, since the choice rests
 * on them.
 */
#include "shared/file_browser.h"

#include "resources/shared_ids.h"
#include "shared/dialog_helpers.h"
#include "shared/instance.h"
#include "shared/save_as_dialog.h"

namespace {

constexpr LPCWSTR kSharedKey = u"Software\\Brivok\\Shared\\1.0";

// A template that cannot be found or loaded returns -1, as a failed dialog does. Callers compare
// with 1, so they take all of these as "nothing chosen".
INT_PTR RunTemplate(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc, OPENFILENAMEW& request) {
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCE(templateId), RT_DIALOG);
    if (!found) return -1;
    const auto* dialog = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(instance, found)));
    if (!dialog) return -1;
    return DialogBoxIndirectParamW(instance, dialog, owner, proc, reinterpret_cast<LPARAM>(&request));
}

// The shell's thumbnail picker, where the system offers one.
bool RunThumbnailPicker(OPENFILENAMEW& request, bool& chosen) {
    // The return value tells whether a picker was found and run, chosen whether the user took a
    // file. A cancel is true with chosen false, which keeps ShowOpen from opening a second dialog.
    GETOPENFILENAMEEX picker = nullptr;
    HMODULE library = LoadLibraryW(u"coredll.dll");
    if (!library) return false;
    // Looked up while running, because a program that imported the function directly would not
    // start on a system without it.
    picker = reinterpret_cast<GETOPENFILENAMEEX>(GetProcAddressW(library, u"GetOpenFileNameEx"));
    if (!picker) picker = reinterpret_cast<GETOPENFILENAMEEX>(GetProcAddressW(library, u"GetOpenFileNameExW"));
    if (!picker) {
        FreeLibrary(library);
        library = LoadLibraryW(u"aygshell.dll");
        if (!library) return false;
        picker = reinterpret_cast<GETOPENFILENAMEEX>(GetProcAddressW(library, u"GetOpenFileNameEx"));
    }
    if (!picker) {
        FreeLibrary(library);
        return false;
    }
    // The file buffer is shared, so the chosen path lands in the caller's.
    OPENFILENAMEEX extended = {};
    extended.ofn = request;
    extended.dwSortOrder = 0;
    extended.ExFlags = OFN_EXFLAG_THUMBNAILVIEW;
    chosen = picker(&extended) != FALSE;
    // The picker's code lies in this library, so it is released only after the call.
    FreeLibrary(library);
    EnsureSharedKey();
    return true;
}

bool RunSelectDialog(OPENFILENAMEW& request) {
    // Written back into the request because the Select dialog reads it there to load its soft-key
    // bar.
    if (!request.hInstance) request.hInstance = g_instance;
    if (RunTemplate(request.hInstance, kSelectTemplate, request.hwndOwner, SelectDialogProc, request) != 1) {
        return false;
    }
    EnsureSharedKey();
    return true;
}

// Limits length to 0 through MAX_PATH - 1 and adds the terminator, so a negative length gives an
// empty text. A null output is skipped.
void CopyPart(LPWSTR out, LPCWSTR from, int length) {
    if (!out) return;
    if (length > MAX_PATH - 1) length = MAX_PATH - 1;
    if (length < 0) length = 0;
    for (int i = 0; i < length; ++i) out[i] = from[i];
    out[length] = 0;
}

}  // namespace

bool CFileBrowser::ShowOpen(OPENFILENAMEW& request) {
    DetectPlatform();
    if (g_osMajorVersion > 4) {
        if (!request.lpstrInitialDir) EnsureSharedKey();
        bool chosen = false;
        if (RunThumbnailPicker(request, chosen)) return chosen;
    }
    if (g_isPocketPC) {
        EnsureSharedKey();
        return GetOpenFileNameW(&request) != FALSE;
    }
    return RunSelectDialog(request);
}

bool CFileBrowser::ShowSave(OPENFILENAMEW& request) {
    DetectPlatform();
    if (g_isPocketPC) return GetSaveFileNameW(&request) != FALSE;
    HINSTANCE instance = request.hInstance ? request.hInstance : g_instance;
    return RunTemplate(instance, kSaveFileAsTemplate, request.hwndOwner, SaveAsDialogProc, request) == 1;
}

void SplitPath(LPCWSTR path, LPWSTR drive, LPWSTR folder, LPWSTR name, LPWSTR extension) {
    if (!path) path = u"";
    int length = lstrlenW(path);
    int lastDot = -1;
    int nameStart = 0;
    int afterColon = -1;
    // For "C:\a.b\pic.jpg" the loop ends with afterColon 2, nameStart 7 and lastDot 10, which
    // gives "C:", "\a.b\", "pic" and "jpg".
    for (int i = 0; i < length; ++i) {
        WCHAR c = path[i];
        if (c == u'.') lastDot = i;
        if (c == u'\\' || c == u'/') nameStart = i + 1;
        if (c == u':' && afterColon < 0) afterColon = i + 1;
    }
    int nameEnd = length;
    // A dot in a folder name lies before nameStart, and the dot of ".profile" lies at it; neither
    // begins an extension.
    if (lastDot > nameStart) {
        CopyPart(extension, path + lastDot + 1, length - lastDot - 1);
        nameEnd = lastDot;
    } else {
        CopyPart(extension, path, 0);
    }
    CopyPart(name, path + nameStart, nameEnd - nameStart);
    // A colon inside the name belongs to the name, not to a drive.
    if (afterColon > 0 && afterColon <= nameStart) {
        CopyPart(drive, path, afterColon);
        CopyPart(folder, path + afterColon, nameStart - afterColon);
    } else {
        CopyPart(drive, path, 0);
        CopyPart(folder, path, nameStart);
    }
}

void EnsureSharedKey() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    // The call opens a key that already exists and creates it otherwise. Only its existence
    // matters here, so the handle is closed at once and a failure is passed over.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSharedKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, &disposition) == ERROR_SUCCESS) {
        RegCloseKey(key);
    }
}

int EnumStorageCards(StorageCardCallback callback, void* context) {
    WIN32_FIND_DATAW entry = {};
    HANDLE find = FindFirstFileW(u"\\*", &entry);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
        DWORD a = entry.dwFileAttributes;
        // A mounted card appears in the root as a folder with the temporary attribute, which tells
        // it from ordinary folders.
        if ((a & FILE_ATTRIBUTE_DIRECTORY) && (a & FILE_ATTRIBUTE_TEMPORARY) && !(a & FILE_ATTRIBUTE_READONLY)) {
            ++count;
            // The name lies in entry, which the next find overwrites, so a callback has to copy
            // what it wants to keep.
            if (callback) callback(context, entry.cFileName);
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return count;
}
