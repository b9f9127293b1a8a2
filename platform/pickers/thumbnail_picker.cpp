// The shell's picture picker: a full-screen grid of the sub-folders and the
// BMP, JPEG, PNG and GIF pictures of a folder. Thumbnails are made one at a time, in
// view order, between input messages, so a folder of hundreds of pictures
// shows at once and fills in as they are read.
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "pickers/folder_listing.h"
#include "pickers/pickers.h"
#include "pickers/thumbnail.h"
#include "platform/internal/windowing.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "platform/wstring.h"

namespace platform::pickers {

namespace {

// Posted by Paint while a picture in view lacks its thumbnail. It carries no index, so a scroll or
// change of folder before it arrives does no harm.
constexpr UINT kMakeThumbnail = WM_USER + 1;

// State of one run of the dialog. `entries`, `thumbs` and `tried` run in parallel, one slot per
// entry, and have to change together.
struct Picker {
    OPENFILENAMEW* request = nullptr;
    std::u16string start;
    std::u16string folder;
    std::vector<Entry> entries;
    std::vector<HBITMAP> thumbs;
    // Tells a picture that failed from one not yet read, as both have a null thumbnail. Without it
    // an unreadable file would be asked for again and again.
    std::vector<bool> tried;
    int selected = 0;
    int top = 0;  // first row in view
    bool thumbPosted = false;
    HWND bar = nullptr;

    ~Picker() { DropThumbs(); }
    void DropThumbs() {
        for (HBITMAP b : thumbs)
            if (b) DeleteObject(b);
        thumbs.clear();
        tried.clear();
    }
};

std::unordered_map<HWND, Picker*>& Pickers() {
    static std::unordered_map<HWND, Picker*> pickers;
    return pickers;
}

struct Layout {
    int columns = 3;
    int cellWidth = 80;
    int cellHeight = 80;
    int labelHeight = 14;
    int rows = 3;  // whole rows in view
};

// Measures the window anew on each call, so nothing has to be kept in step with its size. A client
// area of 240 x 268 with a font 16 high gives 3 columns of 80, labels of 18, cells max(34, 60 +
// 18) = 78 high and 268 / 78 = 3 whole rows.
Layout LayoutOf(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    Layout l;
    int w = std::max<int>(1, client.right - client.left), h = std::max<int>(1, client.bottom - client.top);
    l.columns = w >= 200 ? 3 : 2;
    l.cellWidth = w / l.columns;
    HDC hdc = GetDC(hwnd);
    if (hdc) {
        HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
        TEXTMETRICW tm{};
        if (GetTextMetricsW(hdc, &tm) && tm.tmHeight > 0) l.labelHeight = tm.tmHeight + 2;
        SelectObject(hdc, old);
        ReleaseDC(hwnd, hdc);
    }
    l.cellHeight = std::max(l.labelHeight + 16, l.cellWidth * 3 / 4 + l.labelHeight);
    l.rows = std::max(1, h / l.cellHeight);
    return l;
}

bool SamePath(const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

std::u16string FolderTitle(const std::u16string& folder) {
    if (folder.empty() || folder == u"\\") return u"My Device";
    size_t cut = folder.find_last_of(u'\\');
    return cut == std::u16string::npos ? folder : folder.substr(cut + 1);
}

// `select` must not refer into p.entries, which is replaced before the names are compared. An
// empty or unmatched `select` leaves the first entry selected.
void Load(HWND hwnd, Picker& p, const std::u16string& folder, const std::u16string& select) {
    p.DropThumbs();
    p.folder = folder;
    p.entries = ListFolder(folder, [](const std::u16string& name) { return IsPictureName(name); });
    p.thumbs.assign(p.entries.size(), nullptr);
    p.tried.assign(p.entries.size(), false);
    p.selected = 0;
    p.top = 0;
    for (size_t i = 0; i < p.entries.size(); ++i)
        if (!select.empty() && lstrcmpiW(p.entries[i].name.c_str(), select.c_str()) == 0) p.selected = int(i);
    Layout l = LayoutOf(hwnd);
    int row = p.selected / l.columns;
    if (row >= p.top + l.rows) p.top = row - l.rows + 1;
    SetWindowTextW(hwnd, FolderTitle(folder).c_str());
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The step is clamped rather than refused: with 10 entries in 3 columns, down from entry 8 asks
// for 11 and lands on 9. Clicks come through here too, so a picture in the cut-off bottom row is
// scrolled fully into view.
void Move(HWND hwnd, Picker& p, int delta) {
    if (p.entries.empty()) return;
    int next = std::clamp(p.selected + delta, 0, int(p.entries.size()) - 1);
    if (next == p.selected) return;
    p.selected = next;
    Layout l = LayoutOf(hwnd);
    int row = next / l.columns;
    if (row < p.top) p.top = row;
    if (row >= p.top + l.rows) p.top = row - l.rows + 1;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Open(HWND hwnd, Picker& p) {
    if (p.selected < 0 || p.selected >= int(p.entries.size())) return;
    const Entry& e = p.entries[p.selected];
    // Built before Load, which replaces the entries and leaves `e` dangling.
    std::u16string path = JoinPath(p.folder, e.name);
    if (e.folder) {
        Load(hwnd, p, path, {});
        return;
    }
    // nMaxFile counts the terminating zero too: a path of 20 characters needs room for 21. The
    // dialog stays open so another picture can be chosen.
    if (path.size() + 1 > p.request->nMaxFile) {
        // The caller's buffer cannot hold the path; never write past it.
        MessageBoxW(hwnd, u"The path of this picture is too long.", u"Open", MB_OK | MB_ICONERROR);
        return;
    }
    lstrcpynW(p.request->lpstrFile, path.c_str(), static_cast<int>(p.request->nMaxFile));
    EndDialog(hwnd, TRUE);
}

// At the start folder or the root this cancels the dialog. Elsewhere it goes up one level and
// selects the folder just left: from \A\B with start \A it loads \A with B selected.
void Back(HWND hwnd, Picker& p) {
    if (SamePath(p.folder, p.start) || p.folder == u"\\") {
        EndDialog(hwnd, FALSE);
        return;
    }
    std::u16string child = FolderTitle(p.folder);
    Load(hwnd, p, ParentOf(p.folder), child);
}

// Rows are counted from the first one in view: with 3 columns of 80 x 78 cells and top 1, index 7
// is row 2 - 1 = 1, column 1, so {80, 78, 160, 156}.
RECT CellRect(const Layout& l, int index, int top) {
    int row = index / l.columns - top, col = index % l.columns;
    return RECT{col * l.cellWidth, row * l.cellHeight, (col + 1) * l.cellWidth, (row + 1) * l.cellHeight};
}

void DrawFolderIcon(HDC hdc, const RECT& r) {
    int w = r.right - r.left, h = r.bottom - r.top;
    int fw = std::min(w, h * 4 / 3) * 2 / 3, fh = fw * 3 / 4;
    int x = r.left + (w - fw) / 2, y = r.top + (h - fh) / 2;
    HBRUSH tab = CreateSolidBrush(RGB(214, 170, 40));
    HBRUSH body = CreateSolidBrush(RGB(250, 204, 72));
    RECT t{x, y, x + fw / 3, y + fh / 6};
    RECT b{x, y + fh / 6, x + fw, y + fh};
    FillRect(hdc, &t, tab);
    FillRect(hdc, &b, body);
    FrameRect(hdc, &b, tab);
    DeleteObject(tab);
    DeleteObject(body);
}

void Paint(HWND hwnd, Picker& p) {
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    HBRUSH white = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(hdc, &client, white);
    DeleteObject(white);
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    SetBkMode(hdc, TRANSPARENT);
    Layout l = LayoutOf(hwnd);
    if (p.entries.empty()) {
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        RECT r = client;
        DrawTextW(hdc, u"No pictures", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    bool missing = false;
    HDC memory = CreateCompatibleDC(hdc);
    int first = p.top * l.columns;
    int last = std::min<int>(int(p.entries.size()), (p.top + l.rows + 1) * l.columns);
    for (int i = first; i < last; ++i) {
        RECT cell = CellRect(l, i, p.top);
        RECT picture{cell.left + 4, cell.top + 4, cell.right - 4, cell.bottom - l.labelHeight - 2};
        const Entry& e = p.entries[i];
        if (i == p.selected) {
            HBRUSH h = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
            FillRect(hdc, &cell, h);
            DeleteObject(h);
        }
        if (e.folder) {
            DrawFolderIcon(hdc, picture);
        } else if (p.thumbs[i]) {
            BITMAP bm{};
            GetObjectW(p.thumbs[i], sizeof(bm), &bm);
            int th = std::abs(bm.bmHeight);
            HGDIOBJ old = SelectObject(memory, p.thumbs[i]);
            BitBlt(hdc, picture.left + (int(picture.right - picture.left) - bm.bmWidth) / 2,
                   picture.top + (int(picture.bottom - picture.top) - th) / 2, bm.bmWidth, th, memory, 0, 0, SRCCOPY);
            // A bitmap still selected into a DC cannot be deleted, and DropThumbs has to delete
            // this one later.
            SelectObject(memory, old);
        } else {
            HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
            FrameRect(hdc, &picture, frame);
            DeleteObject(frame);
            if (!p.tried[i]) missing = true;
        }
        RECT label{cell.left + 2, cell.bottom - l.labelHeight - 2, cell.right - 2, cell.bottom};
        SetTextColor(hdc, GetSysColor(i == p.selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawTextW(hdc, e.name.c_str(), int(e.name.size()), &label,
                  DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    DeleteDC(memory);
    SelectObject(hdc, oldFont);
    EndPaint(hwnd, &ps);
    // Each paint asks for at most one thumbnail, and making it invalidates its cell, which brings
    // the next paint; the chain ends once no picture in view is left untried.
    if (missing && !p.thumbPosted) {
        p.thumbPosted = true;
        PostMessageW(hwnd, kMakeThumbnail, 0, 0);
    }
}

// The first picture in view without a thumbnail gets one.
void MakeNextThumbnail(HWND hwnd, Picker& p) {
    // Cleared first, or the paint caused below could not post the next request.
    p.thumbPosted = false;
    Layout l = LayoutOf(hwnd);
    int first = p.top * l.columns;
    int last = std::min<int>(int(p.entries.size()), (p.top + l.rows + 1) * l.columns);
    for (int i = first; i < last; ++i) {
        if (p.entries[i].folder || p.tried[i]) continue;
        p.tried[i] = true;
        // These limits lie inside the area Paint leaves for the picture: an 80 x 78 cell with an
        // 18 high label allows 72 x 50 in a frame of 72 x 54.
        p.thumbs[i] =
            MakeThumbnail(JoinPath(p.folder, p.entries[i].name), l.cellWidth - 8, l.cellHeight - l.labelHeight - 10);
        RECT cell = CellRect(l, i, p.top);
        // Needed even when no bitmap came back, as the paint is what requests the next picture.
        InvalidateRect(hwnd, &cell, FALSE);
        return;
    }
}

INT_PTR PickerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* p = reinterpret_cast<Picker*>(lParam);
        Pickers()[hwnd] = p;
        SHINITDLGINFO init{SHIDIM_FLAGS, hwnd, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
        SHInitDialog(&init);
        platform::user::SoftKey keys[] = {{IDOK, u"Open", nullptr}, {IDCANCEL, u"Cancel", nullptr}};
        p->bar = platform::user::CreateSoftKeyBar(hwnd, keys);
        // Comes after the dialog is made full-screen, because Load measures the client area to
        // decide which rows to show.
        Load(hwnd, *p, p->start, {});
        return TRUE;
    }
    auto it = Pickers().find(hwnd);
    // Messages can arrive before WM_INITDIALOG has registered the picker and after WM_DESTROY has
    // removed it.
    if (it == Pickers().end()) return FALSE;
    Picker& p = *it->second;
    switch (message) {
        // Claims the arrows and Enter, which the dialog manager would otherwise use itself. The
        // answer goes through DWL_MSGRESULT because the procedure's own return value only says
        // that the message was handled.
        case WM_GETDLGCODE: SetWindowLongW(hwnd, DWL_MSGRESULT, DLGC_WANTALLKEYS); return TRUE;
        case WM_KEYDOWN: {
            int columns = LayoutOf(hwnd).columns;
            switch (wParam) {
                case VK_LEFT: Move(hwnd, p, -1); break;
                case VK_RIGHT: Move(hwnd, p, 1); break;
                case VK_UP: Move(hwnd, p, -columns); break;
                case VK_DOWN: Move(hwnd, p, columns); break;
                case VK_RETURN:
                    // Bit 30 is set while a key repeats, so holding Enter opens one folder and not
                    // a whole chain of them.
                    if (!(lParam & 0x40000000)) Open(hwnd, p);
                    break;
                case VK_TBACK:
                    if (!(lParam & 0x40000000)) Back(hwnd, p);
                    break;
                default: break;
            }
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) Open(hwnd, p);
            if (LOWORD(wParam) == IDCANCEL) EndDialog(hwnd, FALSE);
            return TRUE;
        case WM_LBUTTONDOWN: {
            Layout l = LayoutOf(hwnd);
            int col = GET_X_LPARAM(lParam) / std::max(1, l.cellWidth);
            int row = GET_Y_LPARAM(lParam) / std::max(1, l.cellHeight) + p.top;
            int index = row * l.columns + col;
            // The column test drops clicks right of the grid: a client 200 wide has 3 columns of
            // 66, and x = 199 gives column 3, which would otherwise count as the first cell of the
            // next row.
            if (col < l.columns && index >= 0 && index < int(p.entries.size())) {
                if (index == p.selected)
                    Open(hwnd, p);
                else
                    Move(hwnd, p, index - p.selected);
            }
            return TRUE;
        }
        case kMakeThumbnail: MakeNextThumbnail(hwnd, p); return TRUE;
        case WM_PAINT: Paint(hwnd, p); return TRUE;
        case WM_DESTROY:
            if (p.bar && IsWindow(p.bar)) DestroyWindow(p.bar);
            Pickers().erase(it);
            return TRUE;
        default: return FALSE;
    }
}

// Takes the first that exists of the requested folder, the folder of the file name passed in, and
// My Pictures, which is created if missing; the root is the last resort.
std::u16string StartFolder(const OPENFILENAMEW& r) {
    if (r.lpstrInitialDir && *r.lpstrInitialDir && FolderExists(r.lpstrInitialDir)) return r.lpstrInitialDir;
    if (r.lpstrFile && *r.lpstrFile) {
        std::u16string parent = ParentOf(r.lpstrFile);
        if (FolderExists(parent)) return parent;
    }
    char16_t pictures[MAX_PATH] = {};
    if (SHGetSpecialFolderPath(nullptr, pictures, CSIDL_MYPICTURES, TRUE) && FolderExists(pictures)) return pictures;
    return u"\\";
}

}  // namespace

BOOL ThumbnailGetOpenFileNameEx(OPENFILENAMEEX* request) {
    if (!request || !request->ofn.lpstrFile || request->ofn.nMaxFile == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Lives on this stack frame for as long as the modal dialog runs, and its destructor deletes
    // the thumbnails left at the end.
    Picker picker;
    picker.request = &request->ofn;
    picker.start = StartFolder(request->ofn);
    DLGTEMPLATE dialog{};
    dialog.style = WS_POPUP | WS_CAPTION;
    dialog.title = u"My Pictures";
    dialog.fontFace = u"System";
    dialog.pointSize = 8;
    dialog.cx = 186;
    dialog.cy = 95;
    INT_PTR result = DialogBoxIndirectParamW(nullptr, &dialog, request->ofn.hwndOwner, PickerProc,
                                             reinterpret_cast<LPARAM>(&picker));
    // DialogBoxIndirectParamW gives -1 or 0 when the dialog cannot be made; that too is reported
    // as FALSE.
    return result == TRUE ? TRUE : FALSE;
}

}  // namespace platform::pickers
