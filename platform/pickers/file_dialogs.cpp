// The system's open and save dialogs (the Pocket PC's): a full-screen
// dialog with the name, the file type from the request's filter and the
// folder's entries, sub-folders first. The chosen path goes into lpstrFile,
// never past nMaxFile, and the chosen type into nFilterIndex.
#include <algorithm>
#include <unordered_map>

#include "pickers/folder_listing.h"
#include "pickers/pickers.h"
#include "platform/internal/libraries.h"
#include "platform/internal/windowing.h"
#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/wstring.h"

namespace platform::pickers {

namespace {

// Control ids shared by kItems, LayOut and the message handling.
constexpr WORD kName = 100, kType = 101, kTypeSpin = 102, kEntries = 103, kFolder = 104;

struct FileType {
    std::u16string description;
    std::u16string pattern;  // "*.bmp", "*"
};

// The state of one running dialog. It lives on the stack of RunFileDialog, which outlasts the
// window because the dialog is modal.
struct FileDialog {
    // The caller's structure; its fields are written only by Accept, once all checks have passed.
    OPENFILENAMEW* request = nullptr;
    bool save = false;
    std::vector<FileType> types;
    std::u16string folder;
    std::vector<Entry> entries;  // after a ".." row when the folder has a parent
    bool hasParentRow = false;
    HWND bar = nullptr;
};

// Finds the state that belongs to a dialog window. FileDialogProc adds the entry on WM_INITDIALOG
// and removes it on WM_DESTROY; the map does not own the states.
std::unordered_map<HWND, FileDialog*>& Dialogs() {
    static std::unordered_map<HWND, FileDialog*> dialogs;
    return dialogs;
}

// Reads pairs of NUL-terminated strings up to an empty one: "Bitmaps\0*.bmp\0\0" gives one type,
// "Bitmaps" with "*.bmp". Each + 1 steps over the NUL that ends a string.
std::vector<FileType> ParseFilter(LPCWSTR filter) {
    std::vector<FileType> types;
    for (const char16_t* p = filter; p && *p;) {
        FileType t;
        t.description = p;
        p += t.description.size() + 1;
        // A description without a pattern ends the list and is dropped.
        if (!*p) break;
        t.pattern = p;
        p += t.pattern.size() + 1;
        types.push_back(std::move(t));
    }
    // The list is never empty, so Reload and Accept can index it with the 0 that SelectedType
    // falls back to.
    if (types.empty()) types.push_back({u"All Files", u"*"});
    return types;
}

// A second star anywhere, as in "*.bmp;*.png", also means no extension, and Matches then lets
// every name through.
std::u16string ExtensionOf(const std::u16string& pattern) {
    // "*.bmp" -> "bmp"; "*" and "*.*" have none
    if (pattern.size() > 2 && pattern[0] == u'*' && pattern[1] == u'.' && pattern.find(u'*', 1) == std::u16string::npos)
        return pattern.substr(2);
    return {};
}

bool Matches(const FileType& type, const std::u16string& name) {
    std::u16string ext = ExtensionOf(type.pattern);
    if (ext.empty()) return true;
    // The dot is part of the comparison: "PHOTO.BMP" matches "*.bmp" since case is ignored, but
    // "xbmp" does not.
    std::u16string suffix = u"." + ext;
    return name.size() >= suffix.size() &&
           _wcsnicmp(name.c_str() + name.size() - suffix.size(), suffix.c_str(), suffix.size()) == 0;
}

int SelectedType(HWND dialog) {
    LRESULT i = SendDlgItemMessageW(dialog, kType, LB_GETCURSEL, 0, 0);
    // The list box answers with a negative value when nothing is selected; the first type stands
    // in.
    return i < 0 ? 0 : static_cast<int>(i);
}

// Lists d.folder again under the selected type and shows the result. Call it after any change of
// folder or type, and only once the type list is filled.
void Reload(HWND dialog, FileDialog& d) {
    const FileType& type = d.types[static_cast<size_t>(SelectedType(dialog))];
    d.entries = ListFolder(d.folder, [&](const std::u16string& name) { return Matches(type, name); });
    d.hasParentRow = d.folder != u"\\" && !d.folder.empty();
    HWND list = GetDlgItem(dialog, kEntries);
    // The parent row is counted on top of the entries: five entries in a sub-folder make six rows.
    // RowText and Activate undo the same shift.
    int count = static_cast<int>(d.entries.size()) + (d.hasParentRow ? 1 : 0);
    SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
    LVITEMW clear{};
    clear.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    // Item -1 addresses all rows, so no selection carries over from the previous folder.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
    SetDlgItemTextW(dialog, kFolder, d.folder.c_str());
    // The list keeps no text of its own and cannot tell that the rows behind it changed, so it has
    // to be repainted.
    InvalidateRect(list, nullptr, FALSE);
}

// Refusing separators keeps the chosen file in the folder on display; the wildcards are refused
// along with them.
bool ValidName(const std::u16string& name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    return name.find_first_of(u"\\/:*?\"<>|") == std::u16string::npos;
}

// Checks the typed name, completes it and writes the result into the request. Each refusal returns
// before the request is touched and leaves the dialog open for another try.
void Accept(HWND dialog, FileDialog& d) {
    char16_t buffer[MAX_PATH] = {};
    GetDlgItemTextW(dialog, kName, buffer, MAX_PATH);
    std::u16string name = buffer;
    const char16_t* caption = d.save ? u"Save As" : u"Open";
    if (!ValidName(name)) {
        MessageBoxW(dialog, u"The file name is not valid.", caption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    int type = SelectedType(dialog);
    // Only a name without any dot is completed: "photo" becomes "photo.bmp" under "*.bmp", while
    // "photo.v2" stays as typed. The request's default extension counts only when the type has
    // none.
    if (name.find(u'.') == std::u16string::npos) {
        std::u16string ext = ExtensionOf(d.types[static_cast<size_t>(type)].pattern);
        if (ext.empty() && d.request->lpstrDefExt) ext = d.request->lpstrDefExt;
        if (!ext.empty()) name += u"." + ext;
    }
    std::u16string path = JoinPath(d.folder, name);
    DWORD attributes = GetFileAttributesW(path.c_str());
    // A folder of that name does not count as an existing file.
    bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!d.save && (d.request->Flags & OFN_FILEMUSTEXIST) && !exists) {
        MessageBoxW(dialog, u"The file does not exist.", caption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (d.save && (d.request->Flags & OFN_OVERWRITEPROMPT) && exists) {
        std::u16string question = name + u" already exists. Do you want to replace it?";
        if (MessageBoxW(dialog, question.c_str(), caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    // One more unit is needed for the closing NUL. With this test passed, the copy below cannot
    // cut the path.
    if (path.size() + 1 > d.request->nMaxFile) {
        MessageBoxW(dialog, u"The path is too long.", caption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    lstrcpynW(d.request->lpstrFile, path.c_str(), static_cast<int>(d.request->nMaxFile));
    // The filter index counts from 1, the list box from 0.
    d.request->nFilterIndex = static_cast<DWORD>(type + 1);
    size_t slash = path.find_last_of(u'\\');
    size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of(u'.');
    // Both offsets count units from the start of the path: for "\My Documents\a.bmp" the name
    // starts at 14 and the extension at 16.
    d.request->nFileOffset = static_cast<WORD>(nameStart);
    // A dot before the name belongs to a folder: "\a.b\c" has no extension, so the offset is 6,
    // the position of the closing NUL.
    d.request->nFileExtension =
        static_cast<WORD>(dot == std::u16string::npos || dot < nameStart ? path.size() : dot + 1);
    EndDialog(dialog, TRUE);
}

// Handles a tapped row: the parent row and folders change the folder, a file fills in the name.
void Activate(HWND dialog, FileDialog& d, int row) {
    if (d.hasParentRow && row == 0) {
        d.folder = ParentOf(d.folder);
        Reload(dialog, d);
        return;
    }
    int index = row - (d.hasParentRow ? 1 : 0);
    if (index < 0 || index >= static_cast<int>(d.entries.size())) return;
    const Entry& e = d.entries[static_cast<size_t>(index)];
    if (e.folder) {
        d.folder = JoinPath(d.folder, e.name);
        // Reload replaces d.entries, so e must not be used after this call.
        Reload(dialog, d);
        return;
    }
    SetDlgItemTextW(dialog, kName, e.name.c_str());
    // Saving stops at the name so that it can still be edited; opening goes straight on through
    // the checks in Accept.
    if (d.save)
        SetFocus(GetDlgItem(dialog, kName));
    else
        Accept(dialog, d);
}

// Gives the text of a row on demand, with the same row numbering as Activate. Folders get a
// trailing backslash, and a row out of range gets empty text.
std::u16string RowText(const FileDialog& d, int row) {
    if (d.hasParentRow && row == 0) return u"..";
    int index = row - (d.hasParentRow ? 1 : 0);
    if (index < 0 || index >= static_cast<int>(d.entries.size())) return {};
    const Entry& e = d.entries[static_cast<size_t>(index)];
    return e.folder ? e.name + u"\\" : e.name;
}

// Controls across the whole width, the list down to the bottom.
void LayOut(HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    int w = client.right - client.left, h = client.bottom - client.top;
    int line = std::max(14, static_cast<int>(HIWORD(GetDialogBaseUnits())) + 4);
    int y = 2;
    // Each call moves y down, so the order of the calls below is the order on screen.
    auto place = [&](WORD id, int height) {
        MoveWindow(GetDlgItem(dialog, id), 4, y, w - 8, height, TRUE);
        y += height + 2;
    };
    place(1, line);
    place(kName, line);
    place(2, line);
    place(kType, line);
    SendDlgItemMessageW(dialog, kTypeSpin, UDM_SETBUDDY, 0, 0);
    place(kFolder, line);
    // The list takes what is left but at least one line: with 20-pixel lines the five rows above
    // end at y = 112, and a client height of 300 leaves 186.
    MoveWindow(GetDlgItem(dialog, kEntries), 4, y, w - 8, std::max(line, h - y - 2), TRUE);
}

INT_PTR FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* d = reinterpret_cast<FileDialog*>(lParam);
        // Registered before the calls below, so that messages they send to this dialog already
        // find its state.
        Dialogs()[dialog] = d;
        SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
        SHInitDialog(&init);
        platform::user::SoftKey keys[] = {{IDOK, d->save ? u"Save" : u"Open", nullptr}, {IDCANCEL, u"Cancel", nullptr}};
        d->bar = platform::user::CreateSoftKeyBar(dialog, keys);
        if (d->request->lpstrTitle && *d->request->lpstrTitle) SetWindowTextW(dialog, d->request->lpstrTitle);
        for (const FileType& t : d->types)
            SendDlgItemMessageW(dialog, kType, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.description.c_str()));
        DWORD index = d->request->nFilterIndex;
        // An index of 0 or beyond the last type selects the first one.
        SendDlgItemMessageW(dialog, kType, LB_SETCURSEL, index >= 1 && index <= d->types.size() ? index - 1 : 0, 0);
        // Only the part after the last backslash is shown; StartFolder has already had its chance
        // to use the folder part.
        std::u16string file = d->request->lpstrFile;
        size_t slash = file.find_last_of(u'\\');
        SetDlgItemTextW(dialog, kName, (slash == std::u16string::npos ? file : file.substr(slash + 1)).c_str());
        HWND list = GetDlgItem(dialog, kEntries);
        LVCOLUMNW col{LVCF_WIDTH, LVCFMT_LEFT, -1, nullptr, 0, 0};
        SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
        LayOut(dialog);
        // Comes last because it reads the selected type and fills the list set up above.
        Reload(dialog, *d);
        return TRUE;
    }
    auto it = Dialogs().find(dialog);
    // Messages that arrive before WM_INITDIALOG or after WM_DESTROY have no state and get the
    // default handling.
    if (it == Dialogs().end()) return FALSE;
    FileDialog& d = *it->second;
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) Accept(dialog, d);
            if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, FALSE);
            if (LOWORD(wParam) == kType && HIWORD(wParam) == LBN_SELCHANGE) Reload(dialog, d);
            return TRUE;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->idFrom != kEntries) return FALSE;
            // The list asks for each row's text as it needs it; the copy is bounded by the buffer
            // size the list gives.
            if (header->code == LVN_GETDISPINFOW) {
                auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
                if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0)
                    lstrcpynW(info->item.pszText, RowText(d, info->item.iItem).c_str(), info->item.cchTextMax);
            } else if (header->code == LVN_ITEMACTIVATE) {
                Activate(dialog, d, reinterpret_cast<NMLISTVIEW*>(lParam)->iItem);
            }
            return TRUE;
        }
        case WM_SIZE: LayOut(dialog); return TRUE;
        case WM_DESTROY:
            if (d.bar && IsWindow(d.bar)) DestroyWindow(d.bar);
            // Drops only the map entry; the state itself still belongs to RunFileDialog.
            Dialogs().erase(it);
            return TRUE;
        default: return FALSE;
    }
}

// LayOut replaces the positions of the controls it moves. LVS_OWNERDATA is what makes the entry
// list ask for its text through LVN_GETDISPINFOW.
const DLGITEMTEMPLATE kItems[] = {
    {WS_VISIBLE | SS_LEFT, 0, 2, 2, 96, 8, 1, WC_STATICW, u"Name:"},
    {WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 2, 12, 96, 11, kName, WC_EDITW, u""},
    {WS_VISIBLE | SS_LEFT, 0, 2, 26, 96, 8, 2, WC_STATICW, u"Type:"},
    {WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY, 0, 2, 36, 90, 11, kType, WC_LISTBOXW, u""},
    {WS_VISIBLE | 0x277, 0, 96, 36, 16, 11, kTypeSpin, UPDOWN_CLASSW, u""},
    {WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 2, 50, 96, 8, kFolder, WC_STATICW, u""},
    {WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | LVS_OWNERDATA, 0,
     2, 60, 96, 40, kEntries, WC_LISTVIEWW, u""},
};

// Picks the first folder that exists: the request's initial one, the one in lpstrFile when that
// starts with a backslash, the documents folder, then the root.
std::u16string StartFolder(const OPENFILENAMEW& r) {
    if (r.lpstrInitialDir && *r.lpstrInitialDir && FolderExists(r.lpstrInitialDir)) return r.lpstrInitialDir;
    if (r.lpstrFile && r.lpstrFile[0] == u'\\') {
        std::u16string parent = ParentOf(r.lpstrFile);
        if (FolderExists(parent)) return parent;
    }
    char16_t documents[MAX_PATH] = {};
    if (SHGetSpecialFolderPath(nullptr, documents, CSIDL_PERSONAL, TRUE) && FolderExists(documents)) return documents;
    return u"\\";
}

BOOL RunFileDialog(OPENFILENAMEW* request, bool save) {
    // The dialog reads lpstrFile when it opens and Accept writes to it, so both the buffer and its
    // size are required up front.
    if (!request || !request->lpstrFile || request->nMaxFile == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FileDialog d;
    d.request = request;
    d.save = save;
    d.types = ParseFilter(request->lpstrFilter);
    d.folder = StartFolder(*request);
    DLGTEMPLATE dialog{};
    dialog.style = WS_POPUP | WS_CAPTION;
    dialog.title = save ? u"Save As" : u"Open";
    dialog.fontFace = u"System";
    dialog.pointSize = 8;
    dialog.cx = 103;
    dialog.cy = 105;
    dialog.items = kItems;
    // Blocks until EndDialog. Comparing with TRUE turns a failure to create the dialog, reported
    // as -1, into FALSE as well.
    return DialogBoxIndirectParamW(nullptr, &dialog, request->hwndOwner, FileDialogProc,
                                   reinterpret_cast<LPARAM>(&d)) == TRUE
               ? TRUE
               : FALSE;
}

// The picker is found through the library table by name, as on the phone.
// It lives in this file's object so that linking the file dialogs brings
// the registration along.
[[maybe_unused]] const bool kRegistered = [] {
    platform::libraries::RegisterLibraryFunction(
        u"coredll.dll", u"GetOpenFileNameEx",
        reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&ThumbnailGetOpenFileNameEx)),
        [](const DeviceProfile& profile) { return profile.osMajor >= 5; });
    return true;
}();

}  // namespace

}  // namespace platform::pickers

BOOL GetOpenFileNameW(OPENFILENAMEW* request) { return platform::pickers::RunFileDialog(request, false); }

BOOL GetSaveFileNameW(OPENFILENAMEW* request) { return platform::pickers::RunFileDialog(request, true); }
