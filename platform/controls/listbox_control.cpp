// The list box: a list of texts with one selected entry. A list box one row
// high shows its selected entry, as the phone's spinner lists do; a taller
// one shows its rows with the selected one highlighted.
#include <algorithm>

#include "controls/control_base.h"
#include "platform/wstring.h"

namespace platform::controls {

namespace {

// `selected` is an index into items or -1 for none, and code that inserts or deletes entries must
// shift it. `top` is the first row shown by a tall box. A rowHeight of 0 means not measured yet.
struct ListBox : Control {
    using Control::Control;
    std::vector<std::u16string> items;
    int selected = -1;
    int top = 0;
    int rowHeight = 0;
};

// Measures once and caches the result. The fallback of 14 is not cached, so a later call with a
// working DC still measures the font.
int RowHeight(ListBox& lb) {
    if (lb.rowHeight > 0) return lb.rowHeight;
    HDC hdc = GetDC(lb.hwnd);
    if (!hdc) return 14;
    HGDIOBJ old = SelectObject(hdc, FontOf(lb));
    lb.rowHeight = FontHeight(hdc) + 2;
    SelectObject(hdc, old);
    ReleaseDC(lb.hwnd, hdc);
    return lb.rowHeight;
}

// The 4 is the two-pixel inset above and below the rows, the same as in Paint. Rows that fit
// partly are not counted: a client height of 50 with 15-pixel rows gives 46 / 15 = 3. The minimum
// of 1 also keeps very small boxes in the single-entry view.
int VisibleRows(ListBox& lb) {
    RECT client{};
    GetClientRect(lb.hwnd, &client);
    return std::max(1, int(client.bottom - client.top - 4) / RowHeight(lb));
}

// Scrolls by the least amount needed. With three rows, top 0 and entry 5 selected, top becomes 3
// and rows 3 to 5 show.
void EnsureVisible(ListBox& lb) {
    int rows = VisibleRows(lb);
    if (lb.selected < 0) return;
    if (lb.selected < lb.top) lb.top = lb.selected;
    if (lb.selected >= lb.top + rows) lb.top = lb.selected - rows + 1;
}

// The caller checks the range; -1 clears the selection. An unchanged index returns early, so
// stepping against the end of the list sends no notification. The parent is told last and can
// already read the new selection.
void Select(ListBox& lb, int index, bool notify) {
    if (index == lb.selected) return;
    lb.selected = index;
    EnsureVisible(lb);
    InvalidateRect(lb.hwnd, nullptr, FALSE);
    if (notify && (StyleOf(lb.hwnd) & LBS_NOTIFY)) NotifyCommand(lb.hwnd, LBN_SELCHANGE);
}

void Paint(ListBox& lb) {
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(lb.hwnd, &ps);
    if (!hdc) return;
    RECT client{};
    GetClientRect(lb.hwnd, &client);
    bool enabled = !(StyleOf(lb.hwnd) & WS_DISABLED);
    bool focused = HasFocus(lb.hwnd);
    FillSolid(hdc, client, GetSysColor(COLOR_WINDOW));
    HGDIOBJ old = SelectObject(hdc, FontOf(lb));
    SetBkMode(hdc, TRANSPARENT);
    int rows = VisibleRows(lb);
    int rh = RowHeight(lb);
    RECT inner{client.left + 3, client.top + 2, client.right - 3, client.bottom - 2};
    // The single-entry view draws `selected` and ignores `top`.
    if (rows == 1) {
        if (lb.selected >= 0 && lb.selected < int(lb.items.size())) {
            SetTextColor(hdc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            const auto& t = lb.items[lb.selected];
            DrawTextW(hdc, t.c_str(), int(t.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        }
    } else {
        for (int i = 0; i < rows && lb.top + i < int(lb.items.size()); ++i) {
            int index = lb.top + i;
            RECT row{inner.left, inner.top + i * rh, inner.right, inner.top + (i + 1) * rh};
            bool highlighted = index == lb.selected;
            // The bar reaches one pixel beyond the text rectangle on each side.
            if (highlighted)
                FillSolid(hdc, RECT{client.left + 2, row.top, client.right - 2, row.bottom},
                          GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(!enabled      ? COLOR_GRAYTEXT
                                          : highlighted ? COLOR_HIGHLIGHTTEXT
                                                        : COLOR_WINDOWTEXT));
            const auto& t = lb.items[index];
            DrawTextW(hdc, t.c_str(), int(t.size()), &row, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        }
    }
    // The frame is drawn after the rows, so the background and highlight fills cannot cover it.
    DrawControlFrame(hdc, client, focused, enabled);
    SelectObject(hdc, old);
    EndPaint(lb.hwnd, &ps);
}

// A position out of range, including the -1 from LB_ADDSTRING, appends. The return value is the
// index really used.
LRESULT Insert(ListBox& lb, int at, LPARAM lParam) {
    const auto* text = reinterpret_cast<const char16_t*>(lParam);
    int n = int(lb.items.size());
    if (at < 0 || at > n) at = n;
    lb.items.insert(lb.items.begin() + at, text ? text : u"");
    // Keeps the same entry selected: with entry 2 selected, an insertion at 1 moves it to 3. The
    // parent is not notified, as the choice itself has not changed.
    if (lb.selected >= at) lb.selected++;
    InvalidateRect(lb.hwnd, nullptr, FALSE);
    return at;
}

// The search begins after `start` and wraps, testing `start` itself last. With four entries and
// start 1 the order is 2, 3, 0, 1; -1 begins at the top. The comparison ignores case.
LRESULT FindExact(const ListBox& lb, int start, const char16_t* text) {
    int n = int(lb.items.size());
    if (!text || n == 0) return LB_ERR;
    int first = (start < -1 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        if (lstrcmpiW(lb.items[i].c_str(), text) == 0) return i;
    }
    return LB_ERR;
}

}  // namespace

// Serves the arrow keys here and StepControl in the dialog's key handling. It notifies the parent,
// since the step is a user's choice.
void ListBoxStep(HWND listBox, int delta, bool wrap) {
    ListBox* lb = ControlOf<ListBox>(listBox, Kind::ListBox);
    if (!lb || lb->items.empty() || delta == 0) return;
    int n = int(lb->items.size());
    int next;
    // With nothing selected, the first step enters the list at the near end, whatever the size of
    // delta: forward at the first entry, back at the last.
    if (lb->selected < 0) {
        next = delta > 0 ? 0 : n - 1;
    } else {
        // The remainder of a negative number is negative in C++, hence the second one when
        // wrapping: with five entries, -1 becomes -1 + 5 = 4. Without wrapping the step stops at
        // the first or last entry.
        next = lb->selected + delta;
        if (wrap)
            next = ((next % n) + n) % n;
        else
            next = std::clamp(next, 0, n - 1);
    }
    Select(*lb, next, true);
}

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        AttachControl(std::make_unique<ListBox>(Kind::ListBox, hwnd));
        return 0;
    }
    ListBox* lb = ControlOf<ListBox>(hwnd, Kind::ListBox);
    if (!lb) return DefWindowProcW(hwnd, message, wParam, lParam);
    // wParam is an index just for some LB_ messages, so each case that uses it checks the range
    // itself or passes it to a helper that does.
    int index = static_cast<int>(wParam);
    int n = int(lb->items.size());
    switch (message) {
        case LB_ADDSTRING: return Insert(*lb, -1, lParam);
        case LB_INSERTSTRING: return Insert(*lb, index, lParam);
        case LB_DELETESTRING:
            if (index < 0 || index >= n) return LB_ERR;
            lb->items.erase(lb->items.begin() + index);
            // Deleting the selected entry leaves none selected; deleting an earlier one shifts the
            // index down so that the same text stays selected.
            if (lb->selected == index)
                lb->selected = -1;
            else if (lb->selected > index)
                lb->selected--;
            lb->top = std::clamp(lb->top, 0, std::max(0, n - 1));
            InvalidateRect(hwnd, nullptr, FALSE);
            return n - 1;
        case LB_RESETCONTENT:
            lb->items.clear();
            lb->selected = -1;
            lb->top = 0;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case LB_SETCURSEL:
            // An index of -1 is accepted and clears the selection, yet the return value is LB_ERR
            // even then, as with the Windows message. Select is called without notification
            // because the program, not the user, made the change.
            if (index < -1 || index >= n) return LB_ERR;
            Select(*lb, index, false);
            return index < 0 ? LB_ERR : index;
        case LB_GETCURSEL: return lb->selected;
        // The caller's buffer must hold the length from LB_GETTEXTLEN plus one, because copy()
        // writes no terminator and it is added separately.
        case LB_GETTEXT: {
            if (index < 0 || index >= n || !lParam) return LB_ERR;
            auto* out = reinterpret_cast<char16_t*>(lParam);
            const auto& t = lb->items[index];
            t.copy(out, t.size());
            out[t.size()] = 0;
            return LRESULT(t.size());
        }
        case LB_GETTEXTLEN:
            if (index < 0 || index >= n) return LB_ERR;
            return LRESULT(lb->items[index].size());
        case LB_GETCOUNT: return n;
        case LB_FINDSTRINGEXACT: return FindExact(*lb, index, reinterpret_cast<const char16_t*>(lParam));
        // Asks for no keys, so in a dialog IsDialogMessageW moves the focus with Up and Down and
        // steps the list with Left and Right. The WM_KEYDOWN case below serves keys that reach the
        // box directly.
        case WM_GETDLGCODE: return 0;
        case WM_KEYDOWN:
            if (wParam == VK_LEFT || wParam == VK_UP) ListBoxStep(hwnd, -1, false);
            if (wParam == VK_RIGHT || wParam == VK_DOWN) ListBoxStep(hwnd, 1, false);
            return 0;
        case WM_LBUTTONDOWN: {
            if (IsFocusableControl(hwnd) && GetFocus() != hwnd) SetFocus(hwnd);
            // A tap on a one-row box just takes the focus. In a taller one, y = 20 with 15-pixel
            // rows and top 4 gives 18 / 15 + 4 = entry 5; taps below the last entry change
            // nothing.
            if (VisibleRows(*lb) > 1) {
                int row = (GET_Y_LPARAM(lParam) - 2) / RowHeight(*lb) + lb->top;
                if (row >= 0 && row < n) Select(*lb, row, true);
            }
            return 0;
        }
        // Forgets the measured height, then breaks rather than returns so that the shared handling
        // below still receives the new font.
        case WM_SETFONT: lb->rowHeight = 0; break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: OnFocusChange(hwnd, message == WM_SETFOCUS); return 0;
        case WM_PAINT: Paint(*lb); return 0;
        default: break;
    }
    LRESULT result = 0;
    if (HandleCommonMessage(*lb, message, wParam, lParam, &result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform::controls
