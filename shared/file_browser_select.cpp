// The Select dialog: one folder's sub-folders and the files of the chosen
// type, walked with "Expand" and "Up Folder" and picked with "Select".
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "resources/shared_ids.h"
#include "shared/dialog_helpers.h"
#include "shared/file_browser.h"
#include "shared/instance.h"

namespace {

// SetUp passes this as both mask and value, so other extended styles stay untouched. One-click
// activation makes a single tap on a row send LVN_ITEMACTIVATE.
constexpr DWORD kListExtendedStyle = LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE | 0x20000000;

// One entry of the folder on show. The list control is told only how many rows there are and asks
// for their text by index, so a row's place in the vector is its item number.
struct Row {
    std::u16string name;
    bool folder;
    FILETIME written;
    ULONGLONG size;
};

// In the order of the "Sort By" commands.
enum class SortOrder { Name, Date, Size, Type };

// What one run of the dialog shows, kept with its window from the
// initialisation message until the window is destroyed.
struct SelectState {
    // Must outlive the dialog, because the chosen path is written through it at the end.
    OPENFILENAMEW* request = nullptr;  // the caller's, which the dialog fills in
    CLabelFont labelFont;
    std::u16string folder;  // "\" for the root, otherwise without a trailing separator
    std::vector<Row> rows;
    SortOrder sortOrder = SortOrder::Name;
    // Confirm decides by this flag, so it must change together with the key's text:
    // ShowUpFolderKey sets it and RowChanged clears it.
    bool upFolderKey = true;  // the left soft key reads "Up Folder"
    // Counted once during set-up and used only to enable the menu entry; the command itself looks
    // for a card afresh.
    int storageCards = 0;
};

// Ownership passes to the window here. TakeState has to take it back, or the state is never
// deleted.
void KeepState(HWND dialog, std::unique_ptr<SelectState> state) {
    SetWindowLongW(dialog, DWL_USER, reinterpret_cast<LONG_PTR>(state.release()));
}

// Null before the initialisation message and once the window is going.
SelectState* StateOf(HWND dialog) { return reinterpret_cast<SelectState*>(GetWindowLongW(dialog, DWL_USER)); }

// SetWindowLongW returns the old value while storing 0, so StateOf gives null from then on and the
// state cannot be deleted twice.
std::unique_ptr<SelectState> TakeState(HWND dialog) {
    return std::unique_ptr<SelectState>(reinterpret_cast<SelectState*>(SetWindowLongW(dialog, DWL_USER, 0)));
}

bool IsFolder(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // The failure value has all its bits set and would pass the directory test, so it is ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A single remaining character is kept, so "\" stays the root while "\Temp\" becomes "\Temp".
std::u16string WithoutTrailingSeparator(std::u16string folder) {
    while (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
    return folder;
}

std::u16string ChildPath(const SelectState& state, const std::u16string& name) {
    // The root already ends in a separator: "a.bmp" gives "\a.bmp" there and "\Temp\a.bmp" in
    // "\Temp".
    return state.folder == u"\\" ? u"\\" + name : state.folder + u"\\" + name;
}

// Returns an empty string when the platform has no such folder, and does not create one.
std::u16string SpecialFolder(int id) {
    WCHAR path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPath(nullptr, path, id, FALSE)) return {};
    return path;
}

// The pattern of the type pair numbered nFilterIndex (the first pair when
// the number is 0 or too large); empty when the request has no type list.
LPCWSTR FilterPair(const OPENFILENAMEW& request, bool wantPattern) {
    LPCWSTR filter = request.lpstrFilter;
    if (!filter || !*filter) return nullptr;
    int count = 0;
    // The list is a run of null-ended strings, description then pattern, closed by an empty
    // string. This pass counts the pairs so that the index can be checked before anything is
    // skipped.
    for (LPCWSTR p = filter; *p;) {
        LPCWSTR pattern = p + lstrlenW(p) + 1;
        ++count;
        p = pattern + lstrlenW(pattern) + 1;
    }
    // With two pairs, index 2 picks the second, while 0 and 5 both pick the first.
    int wanted = (request.nFilterIndex == 0 || static_cast<int>(request.nFilterIndex) > count)
                     ? 1
                     : static_cast<int>(request.nFilterIndex);
    LPCWSTR p = filter;
    for (int i = 1; i < wanted; ++i) {
        p += lstrlenW(p) + 1;
        p += lstrlenW(p) + 1;
    }
    // The result points into the caller's filter text and is not a copy.
    return wantPattern ? p + lstrlenW(p) + 1 : p;
}

// The length is passed because a pattern inside a ";" list has no terminator of its own. Each call
// settles one pattern character and leaves the rest to the next call.
bool WildcardMatch(LPCWSTR pattern, size_t patternLength, LPCWSTR text) {
    if (patternLength == 0) return *text == 0;
    if (*pattern == u'*') {
        // The star is tried against each possible remainder, the empty one included. For "*.bmp"
        // on "a.bmp", taking nothing fails at "a", then taking "a" leaves ".bmp", which matches.
        for (LPCWSTR t = text;; ++t) {
            if (WildcardMatch(pattern + 1, patternLength - 1, t)) return true;
            if (!*t) return false;
        }
    }
    // Tested after the star, so that a trailing star can still match an empty remainder.
    if (!*text) return false;
    if (*pattern != u'?' && towlower16(*pattern) != towlower16(*text)) return false;
    return WildcardMatch(pattern + 1, patternLength - 1, text + 1);
}

// A pattern may list several, separated by ";".
bool MatchesPattern(LPCWSTR patterns, LPCWSTR name) {
    // Without a type list all files are shown.
    if (!patterns || !*patterns) return true;
    LPCWSTR start = patterns;
    while (true) {
        LPCWSTR end = start;
        while (*end && *end != u';') ++end;
        // Empty pieces, as in "*.bmp;;*.png", are skipped; otherwise the test would be made with a
        // pattern of no length.
        if (end > start && WildcardMatch(start, static_cast<size_t>(end - start), name)) return true;
        if (!*end) return false;
        start = end + 1;
    }
}

// Takes the part after the last dot, so "a.b.png" gives "png". The pointer leads into name and is
// valid only while that string is unchanged.
LPCWSTR ExtensionOf(const std::u16string& name) {
    LPCWSTR dot = wcsrchr16(name.c_str(), u'.');
    return dot ? dot + 1 : u"";
}

ULONGLONG TimeOf(const FILETIME& time) {
    // Joining the halves lets two times be compared as one number.
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Folders come before files in each order. Ties fall back to the name without regard to case, then
// to the exact name, so that rows differing only in case still have a fixed order. A row never
// comes before an equal one, which std::sort requires.
bool RowBefore(const Row& a, const Row& b, SortOrder sortOrder) {
    if (a.folder != b.folder) return a.folder;
    int order = 0;
    switch (sortOrder) {
    case SortOrder::Name:
        break;
    case SortOrder::Date:
        // Newest first, as a phone's file lists show them.
        order = TimeOf(b.written) < TimeOf(a.written) ? -1 : (TimeOf(b.written) > TimeOf(a.written) ? 1 : 0);
        break;
    case SortOrder::Size:
        order = a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
        break;
    case SortOrder::Type:
        order = lstrcmpiW(ExtensionOf(a.name), ExtensionOf(b.name));
        break;
    }
    if (order != 0) return order < 0;
    int byName = lstrcmpiW(a.name.c_str(), b.name.c_str());
    if (byName != 0) return byName < 0;
    return lstrcmpW(a.name.c_str(), b.name.c_str()) < 0;
}

void SortRows(SelectState& state) {
    std::sort(state.rows.begin(), state.rows.end(),
              [order = state.sortOrder](const Row& a, const Row& b) { return RowBefore(a, b, order); });
}

// Clearing first means that a folder that cannot be read shows as empty instead of keeping the old
// rows.
void ReadFolder(SelectState& state) {
    state.rows.clear();
    LPCWSTR pattern = FilterPair(*state.request, true);
    // Searches for everything and filters afterwards, because one search takes a single pattern
    // and would also drop folders that do not match it.
    std::u16string search = ChildPath(state, u"*");
    WIN32_FIND_DATAW entry = {};
    HANDLE find = FindFirstFileW(search.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::u16string name = entry.cFileName;
        if (name == u"." || name == u"..") continue;
        bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Folders skip the pattern test, so the user can still walk into them.
        if (!folder && !MatchesPattern(pattern, name.c_str())) continue;
        ULONGLONG size = (static_cast<ULONGLONG>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
        state.rows.push_back(Row{name, folder, entry.ftLastWriteTime, size});
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    SortRows(state);
}

// Asks the bar for the popup of its "Menu" key, which is identified by its command.
HMENU SelectMenu(HWND dialog) {
    HWND bar = SHFindMenuBar(dialog);
    if (!bar) return nullptr;
    return reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, kSelectMenuButton));
}

void UpdateMenu(HWND dialog, const SelectState& state) {
    HMENU menu = SelectMenu(dialog);
    if (!menu) return;
    // Up Folder is greyed at the root, where GoUp would only beep.
    EnableMenuItem(menu, kUpFolderCommand, MF_BYCOMMAND | (state.folder == u"\\" ? MF_GRAYED : MF_ENABLED));
    EnableMenuItem(menu, kStorageCardCommand, MF_BYCOMMAND | (state.storageCards > 0 ? MF_ENABLED : MF_GRAYED));
    // Relies on the four sort commands being consecutive and in the order of SortOrder: Size is 2,
    // so 18066 + 2 marks 18068.
    CheckMenuRadioItem(menu, kSortByNameCommand, kSortByTypeCommand,
                       kSortByNameCommand + static_cast<int>(state.sortOrder), MF_BYCOMMAND);
}

// Starting from -1 includes the first row in the search. The result is -1 when no row has the
// focus.
int FocusedRow(HWND dialog) {
    return static_cast<int>(
        SendDlgItemMessageW(dialog, kFileList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

// The state change makes the list send LVN_ITEMCHANGED, and RowChanged then updates the soft key
// and the name field. Callers therefore reset those two before focusing a row.
void FocusRow(HWND dialog, int row) {
    LVITEMW state = {};
    state.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    state.state = LVIS_FOCUSED | LVIS_SELECTED;
    SendDlgItemMessageW(dialog, kFileList, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&state));
    SendDlgItemMessageW(dialog, kFileList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void ShowUpFolderKey(HWND dialog, SelectState& state) {
    state.upFolderKey = true;
    // The key keeps command 1 whatever its text says, so presses still arrive at Confirm.
    SetSoftKey(dialog, 1, 1, kUpFolderString);
}

// Shows the rows of `folder`, with the row named `focusName` focused when
// there is one. The name field names the focused row, so it is empty until
// a row takes the focus.
void ShowFolder(HWND dialog, SelectState& state, const std::u16string& folder, const std::u16string& focusName) {
    state.folder = folder;
    // The rows are replaced before the list learns the new count, because it may ask for row text
    // as soon as it has one.
    ReadFolder(state);
    SendDlgItemMessageW(dialog, kFileList, LVM_DELETEALLITEMS, 0, 0);
    SendDlgItemMessageW(dialog, kFileList, LVM_SETITEMCOUNT, state.rows.size(), 0);
    SetDlgItemTextW(dialog, kSelectNameField, u"");
    // Has to come before the focus loop, since focusing a row turns the key into "Select".
    ShowUpFolderKey(dialog, state);
    UpdateMenu(dialog, state);
    for (size_t i = 0; i < state.rows.size(); ++i) {
        // Only files are matched here; GoUp focuses a folder by itself.
        if (!focusName.empty() && !state.rows[i].folder && state.rows[i].name == focusName) {
            FocusRow(dialog, static_cast<int>(i));
            break;
        }
    }
}

// Sorting moves the rows, so the focus is carried over by name instead of by index. The name may
// belong to a file or a folder.
void Resort(HWND dialog, SelectState& state, SortOrder order) {
    int focused = FocusedRow(dialog);
    // Copied before sorting, because the row at this index is likely to be a different one
    // afterwards.
    std::u16string name =
        focused >= 0 && focused < static_cast<int>(state.rows.size()) ? state.rows[focused].name : u"";
    state.sortOrder = order;
    SortRows(state);
    SendDlgItemMessageW(dialog, kFileList, LVM_DELETEALLITEMS, 0, 0);
    SendDlgItemMessageW(dialog, kFileList, LVM_SETITEMCOUNT, state.rows.size(), 0);
    ShowUpFolderKey(dialog, state);
    UpdateMenu(dialog, state);
    for (size_t i = 0; i < state.rows.size(); ++i) {
        if (!name.empty() && state.rows[i].name == name) {
            FocusRow(dialog, static_cast<int>(i));
            break;
        }
    }
}

void GoUp(HWND dialog, SelectState& state) {
    if (state.folder == u"\\") {
        MessageBeep(MB_OK);
        return;
    }
    size_t cut = state.folder.find_last_of(u'\\');
    // "\Storage Card\Photos" is cut at 13, giving the parent "\Storage Card"; "\Temp" is cut at 0
    // and gives the root.
    std::u16string parent = cut == 0 || cut == std::u16string::npos ? u"\\" : state.folder.substr(0, cut);
    // The folder being left must be noted now, because ShowFolder overwrites state.folder.
    std::u16string left = state.folder.substr(cut == std::u16string::npos ? 0 : cut + 1);
    ShowFolder(dialog, state, parent, u"");
    // Focuses the folder just left, so that going up and then pressing "Expand" returns to it.
    for (size_t i = 0; i < state.rows.size(); ++i) {
        if (state.rows[i].folder && state.rows[i].name == left) {
            FocusRow(dialog, static_cast<int>(i));
            break;
        }
    }
}

// The enumeration cannot be stopped from here, so later cards are ignored once a name is held.
void FirstCard(void* context, LPCWSTR name) {
    auto* card = static_cast<std::u16string*>(context);
    if (card->empty()) *card = name;
}

// An empty path stands for a folder that was not found. It beeps and leaves the present list as it
// is.
void GoTo(HWND dialog, SelectState& state, const std::u16string& folder) {
    if (folder.empty() || !IsFolder(folder)) {
        MessageBeep(MB_OK);
        return;
    }
    ShowFolder(dialog, state, folder, u"");
}

// "Expand" enters the row's folder; "Select" takes its file.
void TakeRow(HWND dialog, SelectState& state, int row) {
    // Also covers the -1 that FocusedRow returns when nothing is focused.
    if (row < 0 || row >= static_cast<int>(state.rows.size())) return;
    const Row& chosen = state.rows[row];
    // Built as a separate string, because ShowFolder clears the rows and the reference to the
    // chosen row dies with them.
    std::u16string path = ChildPath(state, chosen.name);
    if (chosen.folder) {
        ShowFolder(dialog, state, path, u"");
        return;
    }
    OPENFILENAMEW& request = *state.request;
    // The extra 1 is for the terminator: a path of 259 characters needs a buffer of 260. On
    // refusal the dialog stays open so another file can be chosen.
    if (!request.lpstrFile || path.size() + 1 > request.nMaxFile) {
        MessageBoxW(dialog, u"The path of this file is too long.", u"Select", MB_OK | MB_ICONERROR);
        return;
    }
    lstrcpynW(request.lpstrFile, path.c_str(), static_cast<int>(request.nMaxFile));
    EndDialog(dialog, 1);
}

// Both the left soft key and the library's "Done" command end up here, and the key's present
// meaning decides between going up and taking the focused row.
void Confirm(HWND dialog, SelectState& state) {
    if (state.upFolderKey) {
        GoUp(dialog, state);
        return;
    }
    TakeRow(dialog, state, FocusedRow(dialog));
}

// Tries the folder of the request's file, then its initial folder, then the pictures folder, and
// takes the first that exists. The root is the last resort, so the result is never empty.
std::u16string StartFolder(const OPENFILENAMEW& request, std::u16string& name) {
    WCHAR drive[MAX_PATH], folder[MAX_PATH], part[MAX_PATH], extension[MAX_PATH];
    LPCWSTR start = request.lpstrFile && *request.lpstrFile ? request.lpstrFile : request.lpstrInitialDir;
    SplitPath(start ? start : u"", drive, folder, part, extension);
    name = part;
    // SplitPath leaves out the dot. It is put back so that "cat" and "bmp" give "cat.bmp", which
    // ShowFolder can compare with the row names.
    if (*extension) name += u"." + std::u16string(extension);
    if (request.lpstrFile && *request.lpstrFile) {
        std::u16string fromFile = WithoutTrailingSeparator(std::u16string(drive) + folder);
        if (!fromFile.empty() && IsFolder(fromFile)) return fromFile;
    }
    if (request.lpstrInitialDir && *request.lpstrInitialDir) {
        std::u16string initial = WithoutTrailingSeparator(request.lpstrInitialDir);
        if (IsFolder(initial)) return initial;
    }
    std::u16string pictures = WithoutTrailingSeparator(SpecialFolder(CSIDL_MYPICTURES));
    if (!pictures.empty() && IsFolder(pictures)) return pictures;
    return u"\\";
}

// Keeps the list's top left corner and stretches it to the bottom edge. In a client area of 240 by
// 268, a list at 0, 20 becomes 240 by 248. It runs after FitDialogControls, whose width for the
// list it replaces.
void FitFileList(HWND dialog) {
    HWND list = GetDlgItem(dialog, kFileList);
    if (!list) return;
    RECT client = {}, bounds = {};
    GetClientRect(dialog, &client);
    GetWindowRect(list, &bounds);
    POINT topLeft = {bounds.left, bounds.top};
    ScreenToClient(dialog, &topLeft);
    int width = (client.right - client.left) - 2 * topLeft.x;
    int height = client.bottom - topLeft.y;
    SetWindowPos(list, nullptr, 0, 0, width > 0 ? width : 0, height > 0 ? height : 0, SWP_NOMOVE | SWP_NOZORDER);
}

// Fails only when the soft-key bar cannot be made. The bar comes first because ShowFolder changes
// its key and menu.
bool SetUp(HWND dialog, SelectState& state) {
    const OPENFILENAMEW& request = *state.request;
    if (!InitSoftKeyDialog(dialog, request.hInstance, kSelectBar, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN,
                           true)) {
        return false;
    }
    state.labelFont.Make();

    WCHAR selectText[MAX_PATH] = {};
    if (LoadStringW(g_instance, kSelectString, selectText, MAX_PATH) <= 0) lstrcpyW(selectText, u"Select");
    LPCWSTR description = FilterPair(request, false);
    // A type described as "Images" gives "Select [Images]".
    std::u16string title = std::u16string(selectText) + u" [" + (description ? description : u"") + u"]";
    SetWindowTextW(dialog, title.c_str());

    std::u16string name;
    std::u16string folder = StartFolder(request, name);
    // The field only shows the current choice; the user cannot type into it.
    EnableWindow(GetDlgItem(dialog, kSelectNameField), FALSE);

    HWND list = GetDlgItem(dialog, kFileList);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, kListExtendedStyle, kListExtendedStyle);
    RECT window = {};
    GetWindowRect(dialog, &window);
    WCHAR columnText[] = u"Filename";
    LVCOLUMNW column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    // Leaves room for the vertical scroll bar, so that its appearance does not force sideways
    // scrolling.
    column.cx = (window.right - window.left) - GetSystemMetrics(SM_CXVSCROLL);
    column.pszText = columnText;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    // Without a callback the cards are merely counted. This must precede ShowFolder, whose menu
    // update reads the count.
    state.storageCards = EnumStorageCards(nullptr, nullptr);
    FitDialogControls(dialog, state.labelFont.font);
    FitFileList(dialog);
    SetFocus(list);
    ShowFolder(dialog, state, folder, name);
    // ShowFolder emptied the field, so the requested name is put back when no row took the focus.
    if (!name.empty() && FocusedRow(dialog) < 0) SetDlgItemTextW(dialog, kSelectNameField, name.c_str());
    return true;
}

void AnswerRowText(const SelectState& state, NMLVDISPINFOW& info) {
    LVITEMW& item = info.item;
    // The list may ask about a row that is no longer there, and such a request goes unanswered.
    if (item.iItem < 0 || item.iItem >= static_cast<int>(state.rows.size())) return;
    const Row& row = state.rows[item.iItem];
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        // The trailing separator marks a folder: "Photos" is shown as "Photos\".
        std::u16string text = row.folder ? row.name + u"\\" : row.name;
        lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
    }
    if (item.mask & LVIF_IMAGE) item.iImage = 0;
}

void RowChanged(HWND dialog, SelectState& state, const NMLISTVIEW& change) {
    // Reacts only to a row gaining the focus. A list without stored items can report a change to
    // all rows as item -1, which is ignored here.
    if (!(change.uNewState & LVIS_FOCUSED) || change.iItem < 0 || change.iItem >= static_cast<int>(state.rows.size())) {
        return;
    }
    const Row& row = state.rows[change.iItem];
    state.upFolderKey = false;
    SetSoftKey(dialog, 1, 1, row.folder ? kExpandString : kSelectString);
    // The temporary string from ChildPath lives until the end of this statement, long enough for
    // the call.
    SetDlgItemTextW(dialog, kSelectNameField, row.folder ? ChildPath(state, row.name).c_str() : row.name.c_str());
}

// The result is the answer to the list control, which SelectDialogProc passes on.
LRESULT Notify(HWND dialog, SelectState& state, const NMHDR& header) {
    switch (header.code) {
    case LVN_GETDISPINFOW:
        // The answer is written into the notification itself, so the const has to come off.
        AnswerRowText(state, *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
        return 0;
    case LVN_KEYDOWN: {
        const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
        // The key arrives before the list moves its focus. Up on row 0, or with no focus,
        // therefore offers "Up Folder", while Up on row 3 just moves to row 2.
        if (key.wVKey == VK_UP && FocusedRow(dialog) <= 0) ShowUpFolderKey(dialog, state);
        if (key.wVKey == VK_TBACK) EndDialog(dialog, 2);
        return 0;
    }
    case LVN_ITEMCHANGED:
        RowChanged(dialog, state, reinterpret_cast<const NMLISTVIEW&>(header));
        return 0;
    case LVN_ITEMACTIVATE:
        TakeRow(dialog, state, reinterpret_cast<const NMLISTVIEW&>(header).iItem);
        return 0;
    case LVN_ODSTATECHANGED: {
        const auto& range = reinterpret_cast<const NMLVODSTATECHANGE&>(header);
        // Several rows changed state in one step, so the whole range is repainted.
        SendMessageW(header.hwndFrom, LVM_REDRAWITEMS, static_cast<WPARAM>(range.iFrom), range.iTo);
        return 0;
    }
    case LVN_ODFINDITEMW:
        // Reports no match, so typing letters does not move the focus.
        return -1;
    default:
        return 0;
    }
}

// Returns false for a command it does not know, and the dialog procedure then reports the message
// as unhandled.
bool Command(HWND dialog, SelectState& state, int command) {
    switch (command) {
    case 1:
    case kLibraryDoneCommand:
        Confirm(dialog, state);
        return true;
    case 2:
        EndDialog(dialog, 2);
        return true;
    case kSortByNameCommand:
    case kSortByDateCommand:
    case kSortBySizeCommand:
    case kSortByTypeCommand:
        // The reverse of the sum in UpdateMenu: 18067 - 18066 = 1, which is Date.
        Resort(dialog, state, static_cast<SortOrder>(command - kSortByNameCommand));
        return true;
    case kUpFolderCommand:
        GoUp(dialog, state);
        return true;
    case kMyDeviceCommand:
        GoTo(dialog, state, u"\\");
        return true;
    case kStorageCardCommand: {
        std::u16string card;
        EnumStorageCards(FirstCard, &card);
        // With no card the empty name goes through unchanged so that GoTo beeps; adding the
        // separator would open the root instead.
        GoTo(dialog, state, card.empty() ? card : u"\\" + card);
        return true;
    }
    case kMyDocumentsCommand:
        GoTo(dialog, state, WithoutTrailingSeparator(SpecialFolder(CSIDL_PERSONAL)));
        return true;
    default:
        return false;
    }
}

}  // namespace

INT_PTR SelectDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* request = reinterpret_cast<OPENFILENAMEW*>(lParam);
        if (request) {
            auto state = std::make_unique<SelectState>();
            state->request = request;
            // Stored before SetUp runs, because resizing the dialog and filling the list send
            // messages that look the state up again.
            KeepState(dialog, std::move(state));
        }
        // Without a request no state was stored, and the short-circuit keeps the null pointer from
        // being used.
        if (!request || !SetUp(dialog, *StateOf(dialog))) EndDialog(dialog, kNoSoftKeyBarResult);
        // The list has been given the focus.
        return FALSE;
    }
    case WM_NOTIFY: {
        SelectState* state = StateOf(dialog);
        if (!state || wParam != kFileList) return FALSE;
        LRESULT answer = Notify(dialog, *state, *reinterpret_cast<const NMHDR*>(lParam));
        // A dialog procedure's own return value only says that the message was handled. The list
        // reads its answer, such as the -1 for a search, from this slot.
        SetWindowLongW(dialog, DWL_MSGRESULT, answer);
        return TRUE;
    }
    case WM_SIZE: {
        const SelectState* state = StateOf(dialog);
        // A size message can come before the state exists; the controls are then fitted without a
        // label font.
        FitDialogControls(dialog, state ? state->labelFont.font : nullptr);
        FitFileList(dialog);
        return TRUE;
    }
    case WM_COMMAND: {
        SelectState* state = StateOf(dialog);
        if (!state) return FALSE;
        return Command(dialog, *state, LOWORD(wParam)) ? TRUE : FALSE;
    }
    case WM_HOTKEY:
        // InitSoftKeyDialog had Back delivered here. Passing it to the focused window lets the
        // list report it as LVN_KEYDOWN, which cancels the dialog.
        if (HIWORD(lParam) == VK_TBACK) SHSendBackToFocusWindow(message, wParam, lParam);
        return TRUE;
    case WM_DESTROY:
        // Deletes the state and, through its CLabelFont member, the label font.
        TakeState(dialog).reset();
        return FALSE;
    default:
        return FALSE;
    }
}
