/*
 * Runs the Save File As dialog as one dialog procedure over a caller's OPENFILENAMEW, held in
 * g_request from WM_INITDIALOG to WM_DESTROY. SetUp splits the suggested path and preselects a
 * folder, type and storage location from it. On Save, Confirm joins the location, documents
 * folder, chosen folder, name and type extension into one path, asks its questions, and writes the
 * path and type number back into the request. A "No" or a path that is too long returns without
 * ending the dialog, so the user can correct the entry. Ending goes through EndSaveAs, which also
 * releases the shared label font.
 */
#include "shared/save_as_dialog.h"

#include <string>

#include "resources/shared_ids.h"
#include "shared/dialog_helpers.h"
#include "shared/file_browser.h"
#include "shared/instance.h"

namespace {

// Entry 0 of the folder list, as kMainMemory is of the location list. Confirm adds a path part
// only for a selection above 0, so these must stay the first entries.
constexpr LPCWSTR kNoFolder = u"None";
constexpr LPCWSTR kMainMemory = u"Main Memory";
constexpr LPCWSTR kCaption = u"Save As";

// One Save File As dialog runs at a time: its request and label font.
OPENFILENAMEW* g_request = nullptr;
// Made once in SetUp and used again at each WM_SIZE.
CLabelFont g_labelFont;

// Has no separator at its end, so callers append "\*" or "\" themselves.
std::u16string DocumentsFolder() {
    WCHAR path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, FALSE)) return {};
    return path;
}

int AddEntry(HWND dialog, int list, LPCWSTR text) {
    return static_cast<int>(SendDlgItemMessageW(dialog, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int Selected(HWND dialog, int list) { return static_cast<int>(SendDlgItemMessageW(dialog, list, LB_GETCURSEL, 0, 0)); }

// Empty when nothing is selected, since LB_GETCURSEL then gives a negative index. The buffer has
// one unit more than the text length because LB_GETTEXT also writes the terminator.
std::u16string SelectedText(HWND dialog, int list) {
    int index = Selected(dialog, list);
    if (index < 0) return {};
    int length = static_cast<int>(SendDlgItemMessageW(dialog, list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
    if (length <= 0) return {};
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    SendDlgItemMessageW(dialog, list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(lstrlenW(text.c_str())));
    return text;
}

// Whether "\name\" occurs in the folder part of the suggested path.
bool NamedIn(LPCWSTR folderPart, LPCWSTR name) {
    // The separators on both sides make only whole folder names match: "Pic" is not found in "\My
    // Pictures\".
    std::u16string wrapped = u"\\" + std::u16string(name) + u"\\";
    return wcsstr16(folderPart, wrapped.c_str()) != nullptr;
}

void FillFolders(HWND dialog, LPCWSTR folderPart) {
    SendDlgItemMessageW(dialog, kFolderList, LB_RESETCONTENT, 0, 0);
    AddEntry(dialog, kFolderList, kNoFolder);
    int selected = 0;
    std::u16string search = DocumentsFolder() + u"\\*";
    WIN32_FIND_DATAW entry = {};
    HANDLE find = FindFirstFileW(search.c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
            if (!lstrcmpW(entry.cFileName, u".") || !lstrcmpW(entry.cFileName, u"..")) continue;
            int index = AddEntry(dialog, kFolderList, entry.cFileName);
            // With several matching folders the last one listed is selected; with no match, "None"
            // at index 0 stays selected.
            if (index >= 0 && NamedIn(folderPart, entry.cFileName)) selected = index;
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    SendDlgItemMessageW(dialog, kFolderList, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// The filter is a run of name and pattern pairs, each string ending in a null, with an empty name
// closing the run. Each step therefore jumps over two terminators.
void FillTypes(HWND dialog, LPCWSTR extension) {
    SendDlgItemMessageW(dialog, kTypeList, LB_RESETCONTENT, 0, 0);
    int count = 0;
    int byExtension = 0;
    LPCWSTR filter = g_request->lpstrFilter;
    for (LPCWSTR p = filter; p && *p; ++count) {
        LPCWSTR pattern = p + lstrlenW(p) + 1;
        AddEntry(dialog, kTypeList, p);
        // Skipping two characters turns "*.jpg" into "jpg", which is compared with case. Patterns
        // shorter than that are left out, so the pointer cannot pass their terminator.
        if (lstrlenW(pattern) >= 2 && !lstrcmpW(pattern + 2, extension)) byExtension = count;
        p = pattern + lstrlenW(pattern) + 1;
    }
    int selected = byExtension;
    int index = static_cast<int>(g_request->nFilterIndex);
    // nFilterIndex counts from 1 and the list from 0. A valid index wins over the match by
    // extension; 0 or a number beyond the list falls back to that match.
    if (index > 0 && index <= count) selected = index - 1;
    SendDlgItemMessageW(dialog, kTypeList, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// What FillLocations passes through the enumeration: two inputs and the index to select, which
// AddCard changes when a card's name occurs in the suggested path.
struct CardMatch {
    HWND dialog;
    LPCWSTR folderPart;
    int selected;
};

void AddCard(void* context, LPCWSTR name) {
    auto* match = static_cast<CardMatch*>(context);
    int index = AddEntry(match->dialog, kLocationList, name);
    if (index >= 0 && NamedIn(match->folderPart, name)) match->selected = index;
}

void FillLocations(HWND dialog, LPCWSTR folderPart) {
    SendDlgItemMessageW(dialog, kLocationList, LB_RESETCONTENT, 0, 0);
    AddEntry(dialog, kLocationList, kMainMemory);
    CardMatch match = {dialog, folderPart, 0};
    EnumStorageCards(AddCard, &match);
    SendDlgItemMessageW(dialog, kLocationList, LB_SETCURSEL, static_cast<WPARAM>(match.selected), 0);
}

bool SetUp(HWND dialog) {
    HINSTANCE instance = g_request->hInstance ? g_request->hInstance : g_instance;
    if (!InitSoftKeyDialog(dialog, instance, kSaveFileAsBar, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN, true)) {
        return false;
    }
    FitDialogControls(dialog, g_labelFont.Make());

    WCHAR drive[MAX_PATH], folder[MAX_PATH], name[MAX_PATH], extension[MAX_PATH];
    SplitPath(g_request->lpstrFile ? g_request->lpstrFile : u"", drive, folder, name, extension);
    SetDlgItemTextW(dialog, kFileNameField, name);
    // A suggested path without an extension preselects the type of the default extension. This has
    // to come before FillTypes, which reads the buffer.
    if (!*extension && g_request->lpstrDefExt) lstrcpynW(extension, g_request->lpstrDefExt, MAX_PATH);
    // The limit equals the most characters Confirm's name buffer can hold beside its terminator.
    SendDlgItemMessageW(dialog, kFileNameField, EM_LIMITTEXT, MAX_PATH, 0);

    FillFolders(dialog, folder);
    FillTypes(dialog, extension);
    FillLocations(dialog, folder);
    SetFocus(GetDlgItem(dialog, kFileNameField));
    return true;
}

// The extension the selected type adds: its pattern less the "*", or the
// default extension for a bare "*".
std::u16string TypeExtension(int type) {
    LPCWSTR p = g_request->lpstrFilter;
    for (int i = 0; p && *p; ++i) {
        LPCWSTR pattern = p + lstrlenW(p) + 1;
        if (i == type) {
            std::u16string text(pattern);
            size_t cut = text.find(u';');
            // Only the first pattern counts: "*.jpg;*.jpeg" is cut to "*.jpg" and gives ".jpg".
            if (cut != std::u16string::npos) text.resize(cut);
            if (text.size() <= 1) {
                LPCWSTR fallback = g_request->lpstrDefExt;
                return fallback && *fallback ? u"." + std::u16string(fallback) : std::u16string();
            }
            return text.substr(1);
        }
        p = pattern + lstrlenW(pattern) + 1;
    }
    return {};
}

bool Ask(HWND dialog, LPCWSTR question) {
    MessageBeep(MB_ICONQUESTION);
    return MessageBoxW(dialog, question, kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Stops at one character, so a bare "\" stays the root folder.
std::u16string WithoutTrailingSeparator(std::u16string folder) {
    while (folder.size() > 1 && folder.back() == u'\\') folder.pop_back();
    return folder;
}

bool FolderExists(const std::u16string& folder) {
    DWORD attributes = GetFileAttributesW(WithoutTrailingSeparator(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void EndSaveAs(HWND dialog, INT_PTR result) {
    g_labelFont.Release();
    EndDialog(dialog, result);
}

void Confirm(HWND dialog) {
    std::u16string base;
    // For a card this gives, for example, "\Storage Card" + "\My Documents" + "\"; main memory
    // adds nothing in front.
    if (Selected(dialog, kLocationList) > 0) base = u"\\" + SelectedText(dialog, kLocationList);
    base += DocumentsFolder() + u"\\";
    std::u16string target = base;
    if (Selected(dialog, kFolderList) > 0) target += SelectedText(dialog, kFolderList) + u"\\";

    WCHAR name[MAX_PATH + 1] = {};
    GetDlgItemTextW(dialog, kFileNameField, name, MAX_PATH + 1);
    int type = Selected(dialog, kTypeList);
    if (type < 0) type = 0;
    std::u16string path = target + name + TypeExtension(type);

    // The extra one is the terminator. Checking here keeps the copy below from cutting the path
    // short.
    if (!g_request->lpstrFile || path.size() + 1 > g_request->nMaxFile) {
        MessageBoxW(dialog, u"The file name is too long. Choose a shorter name or folder.", kCaption,
                    MB_OK | MB_ICONERROR);
        return;
    }
    if ((g_request->Flags & OFN_OVERWRITEPROMPT) && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
        !Ask(dialog, u"The file already exists. Would you like to overwrite the current file?")) {
        return;
    }
    // Asked after the overwrite question, yet the user sees at most one of the two, because a file
    // that exists has an existing folder.
    if ((g_request->Flags & OFN_PATHMUSTEXIST) && !FolderExists(target)) {
        if (!Ask(dialog, u"The folder does not exist. Would you like to create the folder?")) return;
        // Failures show when the file is written.
        CreateDirectoryW(WithoutTrailingSeparator(base).c_str(), nullptr);
        // CreateDirectoryW makes one level at a time, so the documents folder on a card must be
        // made before the folder inside it.
        CreateDirectoryW(WithoutTrailingSeparator(target).c_str(), nullptr);
    }
    g_request->nFilterIndex = static_cast<DWORD>(type + 1);
    lstrcpynW(g_request->lpstrFile, path.c_str(), static_cast<int>(g_request->nMaxFile));
    EndSaveAs(dialog, 1);
}

}  // namespace

INT_PTR SaveAsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        g_request = reinterpret_cast<OPENFILENAMEW*>(lParam);
        if (!g_request || !SetUp(dialog)) EndSaveAs(dialog, kNoSoftKeyBarResult);
        // The name field has been given the focus.
        return FALSE;
    case WM_COMMAND:
        // Commands can arrive while no request is held, and Confirm reads the request without a
        // check of its own.
        if (!g_request) return FALSE;
        switch (LOWORD(wParam)) {
        case 1:
        case kLibraryDoneCommand:
            Confirm(dialog);
            return TRUE;
        case 2:
            EndSaveAs(dialog, 2);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_SIZE:
        FitDialogControls(dialog, g_labelFont.font);
        return TRUE;
    case WM_HOTKEY:
        // Hands the Back key to the control with the focus, so that it erases a character in the
        // name field.
        if (HIWORD(lParam) == VK_TBACK) SHSendBackToFocusWindow(message, wParam, lParam);
        return TRUE;
    case WM_DESTROY:
        g_request = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}
