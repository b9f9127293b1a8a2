// The report-view list view: rows whose texts the parent supplies on demand
// (LVN_GETDISPINFOW, asked only for the rows in view), columns, one focused
// and selected row moved with Up and Down, activation with Enter or a tap.
#include <algorithm>

#include "controls/control_base.h"

namespace platform::controls {

namespace {

// A width above zero is used as given; zero or less marks an auto-sized column, which
// LaidOutColumns resolves at each paint.
struct Column {
    int width = 0;
    std::u16string text;
};

// Holds the row count and row states but no row texts, which TextOf fetches from the parent on
// demand. In focused, selected and pressedRow, -1 stands for no row.
struct ListView : Control {
    using Control::Control;
    int count = 0;
    int focused = -1;
    int selected = -1;
    // Index of the first row shown. ClampTop keeps it in range, so it has to run again whenever
    // the count or the window size changes.
    int top = 0;
    DWORD extended = 0;
    std::vector<Column> columns;
    int pressedRow = -1;
    // Remembers whether the pressed row already had the focus before the press moved it there,
    // which decides if the release activates the row.
    bool pressedWasFocused = false;
};

// Measured from the current font on every call, so a font change needs no cached height to be
// updated. The old font goes back into the device context before it is released, and 16 stands in
// when no context is available.
int RowHeight(ListView& lv) {
    HDC hdc = GetDC(lv.hwnd);
    if (!hdc) return 16;
    HGDIOBJ old = SelectObject(hdc, FontOf(lv));
    int h = FontHeight(hdc) + 4;
    SelectObject(hdc, old);
    ReleaseDC(lv.hwnd, hdc);
    return h;
}

bool HasHeader(HWND hwnd) {
    DWORD style = StyleOf(hwnd);
    return (style & LVS_REPORT) && !(style & LVS_NOCOLUMNHEADER);
}

// The client area less a two-pixel border and, when there is a header, one row height at the top.
// With a client 100 pixels high and rows of 16, the rows run from 18 to 98.
RECT RowsArea(ListView& lv) {
    RECT r{};
    GetClientRect(lv.hwnd, &r);
    r.left += 2;
    r.top += 2;
    r.right -= 2;
    r.bottom -= 2;
    if (HasHeader(lv.hwnd)) r.top += RowHeight(lv);
    return r;
}

// Counts whole rows only: 80 pixels with rows of 16 give 5. The minimum of 1 keeps scrolling and
// paging workable in a window too small for a single row.
int VisibleRows(ListView& lv) {
    RECT r = RowsArea(lv);
    return std::max(1, int(r.bottom - r.top) / RowHeight(lv));
}

// Stops scrolling once the last row reaches the bottom: 20 rows with 5 visible allow 0 to 15. When
// all rows fit, the inner max makes the upper bound 0, because std::clamp needs a bound that is
// not below the lower one.
void ClampTop(ListView& lv) { lv.top = std::clamp(lv.top, 0, std::max(0, lv.count - VisibleRows(lv))); }

// Scrolls by the least amount that shows the row. With top at 0 and 5 visible rows, index 7 moves
// top to 3, so the row lands at the bottom. An index outside the list changes nothing.
void EnsureVisible(ListView& lv, int index) {
    if (index < 0 || index >= lv.count) return;
    int rows = VisibleRows(lv);
    if (index < lv.top) lv.top = index;
    if (index >= lv.top + rows) lv.top = index - rows + 1;
    ClampTop(lv);
    InvalidateRect(lv.hwnd, nullptr, FALSE);
}

UINT StateOf(const ListView& lv, int index) {
    return (index == lv.focused ? LVIS_FOCUSED : 0u) | (index == lv.selected ? LVIS_SELECTED : 0u);
}

void NotifyChanged(ListView& lv, int index, UINT oldState, UINT newState) {
    if (oldState == newState) return;
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = LVIF_STATE;
    NotifyParent(lv.hwnd, nm.hdr, LVN_ITEMCHANGED);
}

// Sets the focused and the selected row, telling the parent about every
// row whose state changed, the rows that lose their state first.
void SetStates(ListView& lv, int focused, int selected) {
    int oldFocused = lv.focused, oldSelected = lv.selected;
    // Works out a row's former state from the saved indices, since StateOf sees the new values as
    // soon as the fields are assigned.
    auto before = [&](int i) {
        return (i == oldFocused ? LVIS_FOCUSED : 0u) | (i == oldSelected ? LVIS_SELECTED : 0u);
    };
    // Both fields change before any notification goes out, so a parent that queries the list from
    // its handler already sees the new state.
    lv.focused = focused;
    lv.selected = selected;
    std::vector<int> rows;
    // The four indices often coincide, so duplicates and -1 are dropped and each row is reported
    // at most once. Moving focus and selection from row 2 to row 3 leaves just 2 and 3.
    for (int i : {oldFocused, oldSelected, focused, selected})
        if (i >= 0 && std::find(rows.begin(), rows.end(), i) == rows.end()) rows.push_back(i);
    // The first pass reports rows that lose a state bit, the second those that only gain one. In a
    // move from 2 to 3, row 2 is reported first.
    for (bool losing : {true, false})
        for (int i : rows) {
            UINT old = before(i), now = StateOf(lv, i);
            if (old != now && ((old & ~now) != 0) == losing) NotifyChanged(lv, i, old, now);
        }
    InvalidateRect(lv.hwnd, nullptr, FALSE);
}

// Moves past either end stop at the first or last row. The empty list must return first, as the
// clamp would otherwise get an upper bound of -1. Moving to the current row sends no change
// notification but still scrolls it into view.
void MoveTo(ListView& lv, int index) {
    if (lv.count == 0) return;
    index = std::clamp(index, 0, lv.count - 1);
    SetStates(lv, index, index);
    EnsureVisible(lv, index);
}

void Activate(ListView& lv, int index) {
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.uNewState = StateOf(lv, index);
    NotifyParent(lv.hwnd, nm.hdr, LVN_ITEMACTIVATE);
}

// Asks the parent for one cell. The parent may fill the buffer or point pszText at a string of its
// own; either way the text is copied into the result before the buffer goes out of scope. A null
// pointer gives an empty text.
std::u16string TextOf(ListView& lv, int item, int subItem) {
    char16_t buffer[MAX_PATH + 1] = {};
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = item;
    info.item.iSubItem = subItem;
    info.item.pszText = buffer;
    info.item.cchTextMax = MAX_PATH;
    NotifyParent(lv.hwnd, info.hdr, LVN_GETDISPINFOW);
    if (!info.item.pszText) return {};
    // Only the local buffer is terminated here, never a string the parent supplied. The buffer has
    // one element more than cchTextMax announces, so this index is valid.
    if (info.item.pszText == buffer) buffer[MAX_PATH] = 0;
    return info.item.pszText;
}

// Works on a copy, so the stored auto-size markers survive and are resolved again after a resize.
// In a width of 236, columns of 100 and -1 become 100 and 136. A list without columns gets one of
// full width, so its rows still show.
std::vector<Column> LaidOutColumns(ListView& lv, int width) {
    std::vector<Column> cols = lv.columns;
    if (cols.empty()) cols.push_back({width, {}});
    int used = 0;
    for (auto& c : cols)
        if (c.width > 0) used += c.width;
    for (auto& c : cols)
        if (c.width <= 0) c.width = std::max(0, width - used);  // an auto-sized column takes the rest
    return cols;
}

void Paint(ListView& lv) {
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(lv.hwnd, &ps);
    if (!hdc) return;
    RECT client{};
    GetClientRect(lv.hwnd, &client);
    DWORD style = StyleOf(lv.hwnd);
    bool enabled = !(style & WS_DISABLED);
    bool focused = HasFocus(lv.hwnd);
    FillSolid(hdc, client, GetSysColor(COLOR_WINDOW));
    DrawControlFrame(hdc, client, focused, enabled);
    HGDIOBJ old = SelectObject(hdc, FontOf(lv));
    SetBkMode(hdc, TRANSPARENT);
    RECT area = RowsArea(lv);
    int rh = RowHeight(lv);
    auto cols = LaidOutColumns(lv, area.right - area.left);
    if (HasHeader(lv.hwnd)) {
        // RowsArea has already left out the header strip, so the header is the one row height
        // directly above the rows.
        RECT header{area.left, area.top - rh, area.right, area.top};
        FillSolid(hdc, header, GetSysColor(COLOR_BTNFACE));
        SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        int x = area.left;
        for (auto& c : cols) {
            RECT cell{x + 2, header.top, x + c.width - 2, header.bottom};
            DrawTextW(hdc, c.text.c_str(), int(c.text.size()), &cell, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            x += c.width;
        }
    }
    // The loop below may draw a row that is cut off at the bottom; the clip keeps it off the
    // frame, and it is set only after the header has been drawn.
    IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
    int rows = VisibleRows(lv);
    // Without the focus the selection shows only under LVS_SHOWSELALWAYS, and then in the button
    // face colour with ordinary text.
    bool showSelection = focused || (style & LVS_SHOWSELALWAYS);
    // The <= adds one row beyond the whole ones, to fill a partial row's space at the bottom.
    // Texts are requested for these rows alone, so painting cost does not grow with the count.
    for (int i = 0; i <= rows && lv.top + i < lv.count; ++i) {
        int index = lv.top + i;
        RECT row{area.left, area.top + i * rh, area.right, area.top + (i + 1) * rh};
        bool highlighted = showSelection && index == lv.selected;
        if (highlighted) FillSolid(hdc, row, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        SetTextColor(hdc, GetSysColor(!enabled                 ? COLOR_GRAYTEXT
                                      : highlighted && focused ? COLOR_HIGHLIGHTTEXT
                                                               : COLOR_WINDOWTEXT));
        int x = area.left;
        for (size_t c = 0; c < cols.size(); ++c) {
            std::u16string text = TextOf(lv, index, int(c));
            RECT cell{x + 2, row.top, x + cols[c].width - 2, row.bottom};
            DrawTextW(hdc, text.c_str(), int(text.size()), &cell,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            x += cols[c].width;
        }
    }
    if (lv.count > rows) {
        // A slim scroll indicator at the right edge.
        int trackHeight = area.bottom - area.top;
        // The thumb's share of the track is the visible share of the rows. With 20 rows, 5 visible
        // and a track of 80, it is 20 high; at the last top, 15, it starts 60 down and ends
        // exactly at the bottom.
        int thumb = std::max(4, trackHeight * rows / lv.count);
        int y = area.top + (trackHeight - thumb) * lv.top / std::max(1, lv.count - rows);
        FillSolid(hdc, RECT{area.right - 3, y, area.right, y + thumb}, GetSysColor(COLOR_BTNSHADOW));
    }
    SelectObject(hdc, old);
    EndPaint(lv.hwnd, &ps);
}

// The parent hears of the key before the list acts on it. Row count and focus are read afterwards,
// so changes made in the parent's handler count for the move.
void KeyDown(ListView& lv, WPARAM key) {
    NMLVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(key);
    NotifyParent(lv.hwnd, nm.hdr, LVN_KEYDOWN);
    // A page is one row less than fits, so with 5 visible rows the focus moves by 4. MoveTo clamps
    // the result.
    int page = std::max(1, VisibleRows(lv) - 1);
    int from = lv.focused;
    switch (key) {
        // With no focused row, Up and Down both start at the first row.
        case VK_UP: MoveTo(lv, from < 0 ? 0 : from - 1); break;
        case VK_DOWN: MoveTo(lv, from < 0 ? 0 : from + 1); break;
        case VK_PRIOR: MoveTo(lv, from - page); break;
        case VK_NEXT: MoveTo(lv, from + page); break;
        case VK_HOME: MoveTo(lv, 0); break;
        case VK_END: MoveTo(lv, lv.count - 1); break;
        case VK_RETURN:
            if (lv.focused >= 0) Activate(lv, lv.focused);
            break;
        default: break;
    }
}

// Uses only the vertical position. With rows starting at 18, a height of 16 and top at 3, y = 40
// gives row 4. The header, the border and the space below the last row give -1.
int RowAt(ListView& lv, LPARAM lParam) {
    RECT area = RowsArea(lv);
    int y = GET_Y_LPARAM(lParam);
    if (y < area.top || y >= area.bottom) return -1;
    int row = lv.top + (y - area.top) / RowHeight(lv);
    return row < lv.count ? row : -1;
}

// Only bits set in stateMask are touched; the others keep their present row. A negative index
// addresses all rows.
LRESULT SetItemState(ListView& lv, int index, const LVITEMW* item) {
    if (!item) return FALSE;
    UINT mask = item->stateMask, state = item->state;
    if (index < 0) {
        // Every row: only clearing makes sense with one selection.
        int focused = (mask & LVIS_FOCUSED) && !(state & LVIS_FOCUSED) ? -1 : lv.focused;
        int selected = (mask & LVIS_SELECTED) && !(state & LVIS_SELECTED) ? -1 : lv.selected;
        // An owner-data list reports a clear of all rows as one range notification instead of one
        // per row, and only if something really changes.
        if ((StyleOf(lv.hwnd) & LVS_OWNERDATA) && lv.count > 0 && (focused != lv.focused || selected != lv.selected)) {
            // Has to be read before the fields are overwritten. The condition above ensures that
            // at least one of the two indices is a real row.
            UINT oldState = StateOf(lv, lv.selected >= 0 ? lv.selected : lv.focused);
            lv.focused = focused;
            lv.selected = selected;
            NMLVODSTATECHANGE nm{};
            nm.iFrom = 0;
            nm.iTo = lv.count - 1;
            nm.uOldState = oldState;
            nm.uNewState = 0;
            NotifyParent(lv.hwnd, nm.hdr, LVN_ODSTATECHANGED);
            InvalidateRect(lv.hwnd, nullptr, FALSE);
        } else {
            SetStates(lv, focused, selected);
        }
        return TRUE;
    }
    if (index >= lv.count) return FALSE;
    int focused = lv.focused, selected = lv.selected;
    // Setting a bit takes it from whichever row had it, while clearing works only if this row
    // holds it: with row 4 selected, clearing row 7 leaves 4 selected.
    if (mask & LVIS_FOCUSED) focused = (state & LVIS_FOCUSED) ? index : (focused == index ? -1 : focused);
    if (mask & LVIS_SELECTED) selected = (state & LVIS_SELECTED) ? index : (selected == index ? -1 : selected);
    SetStates(lv, focused, selected);
    return TRUE;
}

// The search begins after start, so -1 includes the first row. Each state belongs to at most one
// row, so with state flags it is enough to test the focused and the selected row; if both flags
// are given, one row must have both states.
LRESULT GetNextItem(const ListView& lv, int start, UINT flags) {
    if (flags & (LVNI_FOCUSED | LVNI_SELECTED)) {
        for (int i : {lv.focused, lv.selected}) {
            if (i < 0 || i <= start) continue;
            UINT s = StateOf(lv, i);
            if (((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) || ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)))
                continue;
            return i;
        }
        return -1;
    }
    return start + 1 < lv.count ? start + 1 : -1;
}

}  // namespace

LRESULT ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        AttachControl(std::make_unique<ListView>(Kind::ListView, hwnd));
        return 0;
    }
    ListView* lv = ControlOf<ListView>(hwnd, Kind::ListView);
    if (!lv) return DefWindowProcW(hwnd, message, wParam, lParam);
    // The cast keeps the sign, so a caller's -1 arrives as -1, which SetItemState and GetNextItem
    // rely on.
    int index = static_cast<int>(wParam);
    switch (message) {
        case LVM_GETITEMCOUNT: return lv->count;
        case LVM_SETITEMCOUNT:
            lv->count = std::max(0, index);
            // A row beyond the new count gives up focus and selection here without
            // LVN_ITEMCHANGED; top is then fitted to the shorter list.
            if (lv->focused >= lv->count) lv->focused = -1;
            if (lv->selected >= lv->count) lv->selected = -1;
            ClampTop(*lv);
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        case LVM_DELETEALLITEMS:
            lv->count = 0;
            lv->focused = lv->selected = -1;
            lv->top = 0;
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        case LVM_GETNEXTITEM: return GetNextItem(*lv, index, static_cast<UINT>(LOWORD(lParam)));
        case LVM_ENSUREVISIBLE: EnsureVisible(*lv, index); return index >= 0 && index < lv->count;
        case LVM_REDRAWITEMS: InvalidateRect(hwnd, nullptr, FALSE); return TRUE;
        case LVM_SETITEMSTATE: return SetItemState(*lv, index, reinterpret_cast<const LVITEMW*>(lParam));
        case LVM_GETITEMSTATE:
            return index >= 0 && index < lv->count ? StateOf(*lv, index) & static_cast<UINT>(lParam) : 0;
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD old = lv->extended;
            // A zero mask replaces every bit; otherwise bits outside the mask are kept. The
            // previous style is returned.
            DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
            lv->extended = (lv->extended & ~mask) | (static_cast<DWORD>(lParam) & mask);
            InvalidateRect(hwnd, nullptr, FALSE);
            return old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE: return lv->extended;
        case LVM_INSERTCOLUMNW: {
            const auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
            if (!col) return -1;
            Column c;
            c.width = (col->mask & LVCF_WIDTH) ? col->cx : 50;
            if ((col->mask & LVCF_TEXT) && col->pszText) c.text = col->pszText;
            // An index past the end appends: 9 with two columns becomes 2, and the caller gets the
            // position actually used.
            int at = std::clamp(index, 0, int(lv->columns.size()));
            lv->columns.insert(lv->columns.begin() + at, c);
            InvalidateRect(hwnd, nullptr, FALSE);
            return at;
        }
        case LVM_SETCOLUMNWIDTH: {
            if (index < 0 || index >= int(lv->columns.size())) {
                // Column 0 may be sized before any column was inserted. A real column is then
                // created in place of the one LaidOutColumns would make up, so the width has
                // somewhere to be kept.
                if (index == 0 && lv->columns.empty())
                    lv->columns.push_back({});
                else
                    return FALSE;
            }
            // Negative widths are the auto-size requests: the column takes the room left.
            lv->columns[index].width = static_cast<short>(LOWORD(lParam));
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        case LVM_GETITEMTEXTW: {
            auto* item = reinterpret_cast<LVITEMW*>(lParam);
            if (!item || !item->pszText || item->cchTextMax <= 0 || index < 0 || index >= lv->count) return 0;
            std::u16string text = TextOf(*lv, index, item->iSubItem);
            // One character is reserved for the terminator: a text of 15 in a buffer of 10 copies
            // 9 and returns 9.
            int n = std::min<int>(int(text.size()), item->cchTextMax - 1);
            text.copy(item->pszText, n);
            item->pszText[n] = 0;
            return n;
        }
        case WM_GETDLGCODE: {
            const MSG* m = reinterpret_cast<const MSG*>(lParam);
            // Enter is claimed only when the dialog manager asks about that very key, so it
            // reaches the list rather than the default button, while keys such as Tab stay with
            // the dialog.
            bool enter = m && (m->message == WM_KEYDOWN || m->message == WM_KEYUP) && m->wParam == VK_RETURN;
            return DLGC_WANTARROWS | (enter ? DLGC_WANTALLKEYS : 0);
        }
        case WM_KEYDOWN: KeyDown(*lv, wParam); return 0;
        case WM_LBUTTONDOWN: {
            if (IsFocusableControl(hwnd) && GetFocus() != hwnd) SetFocus(hwnd);
            int row = RowAt(*lv, lParam);
            lv->pressedRow = row;
            // Must come before MoveTo, which focuses the row; read later, it would be true for
            // every tap on a row.
            lv->pressedWasFocused = row >= 0 && row == lv->focused;
            if (row >= 0) MoveTo(*lv, row);
            return 0;
        }
        case WM_LBUTTONUP: {
            int row = RowAt(*lv, lParam);
            // Press and release have to hit the same row. Without LVS_EX_ONECLICKACTIVATE the
            // first tap on a row only selects it and the next one activates it.
            if (row >= 0 && row == lv->pressedRow &&
                ((lv->extended & LVS_EX_ONECLICKACTIVATE) || lv->pressedWasFocused))
                Activate(*lv, row);
            lv->pressedRow = -1;
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            NMHDR nm{};
            NotifyParent(hwnd, nm, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
            OnFocusChange(hwnd, message == WM_SETFOCUS);
            return 0;
        }
        // A taller window lowers the highest allowed top. The message then goes on to the common
        // handling.
        case WM_SIZE: ClampTop(*lv); break;
        case WM_PAINT: Paint(*lv); return 0;
        default: break;
    }
    LRESULT result = 0;
    if (HandleCommonMessage(*lv, message, wParam, lParam, &result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform::controls
