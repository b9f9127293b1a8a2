// Dialogs whose template asks for a vertical scroll bar scroll as the
// phone's do: the range is the height of the controls, the page the client
// area, and the focused control (with the label above it) is kept whole in
// view by moving the controls.
#include <algorithm>

#include "controls/control_base.h"
#include "controls/dialog_state.h"

namespace platform::controls {

namespace {

constexpr int kMarginUnits = 2;  // kept above and below what is scrolled into view, in dialog units

struct Extent {
    int top = 0;
    int bottom = 0;
};

int Margin(const DialogState& st) { return kMarginUnits * st.units.baseY / 8; }

bool Scrolls(HWND dialog) { return FindDialogState(dialog) && (StyleOf(dialog) & WS_VSCROLL); }

Extent ExtentInDialog(HWND dialog, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(nullptr, dialog, p, 2);
    return Extent{p[0].y, p[1].y};
}

int Position(HWND dialog) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(dialog, SB_VERT, &info);
    return info.nPos;
}

// The label a control's template puts right above it.
HWND LabelAbove(HWND dialog, HWND control) {
    std::vector<HWND> children = DialogChildren(dialog);
    auto it = std::find(children.begin(), children.end(), control);
    if (it == children.begin() || it == children.end()) return nullptr;
    HWND previous = *(it - 1);
    Control* c = FindControl(previous);
    if (!c || c->kind != Kind::Static || !(StyleOf(previous) & WS_VISIBLE)) return nullptr;
    return ExtentInDialog(dialog, previous).bottom <= ExtentInDialog(dialog, control).top ? previous : nullptr;
}

// The controls follow a change of the scroll position from `before`.
void MoveControls(HWND dialog, int before) {
    const int dy = before - Position(dialog);
    if (dy == 0) return;
    for (HWND child : DialogChildren(dialog)) {
        RECT r{};
        GetWindowRect(child, &r);
        POINT p{r.left, r.top};
        ScreenToClient(dialog, &p);
        SetWindowPos(child, nullptr, p.x, p.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(dialog, nullptr, TRUE);
}

void ScrollTo(HWND dialog, int wanted) {
    const int before = Position(dialog);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, wanted, 0};
    SetScrollInfo(dialog, SB_VERT, &info, TRUE);
    MoveControls(dialog, before);
}

}  // namespace

void UpdateScrollRange(DialogState& st) {
    if (!Scrolls(st.hwnd)) return;
    const int before = Position(st.hwnd);
    int bottom = 0;
    for (HWND child : DialogChildren(st.hwnd))
        if (StyleOf(child) & WS_VISIBLE) bottom = std::max(bottom, ExtentInDialog(st.hwnd, child).bottom + before);
    RECT client{};
    GetClientRect(st.hwnd, &client);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    info.nMax = bottom + Margin(st) - 1;
    info.nPage = static_cast<UINT>(std::max(0, static_cast<int>(client.bottom - client.top)));
    SetScrollInfo(st.hwnd, SB_VERT, &info, TRUE);
    // A range that shrank may have moved the position back.
    MoveControls(st.hwnd, before);
}

void ScrollByBar(HWND dialog, int request) {
    DialogState* st = FindDialogState(dialog);
    if (!st || !Scrolls(dialog)) return;
    RECT client{};
    GetClientRect(dialog, &client);
    const int page = client.bottom - client.top, line = st->units.baseY;
    int delta = 0;
    switch (request) {
        case SB_LINEUP: delta = -line; break;
        case SB_LINEDOWN: delta = line; break;
        case SB_PAGEUP: delta = -page; break;
        case SB_PAGEDOWN: delta = page; break;
        default: return;
    }
    ScrollTo(dialog, Position(dialog) + delta);
}

void ScrollIntoView(HWND control) {
    HWND dialog = GetParent(control);
    if (!dialog || !Scrolls(dialog)) return;
    const int margin = Margin(*FindDialogState(dialog));
    RECT client{};
    GetClientRect(dialog, &client);
    const int page = client.bottom - client.top;
    Extent shown = ExtentInDialog(dialog, control);
    if (HWND label = LabelAbove(dialog, control)) {
        Extent withLabel{ExtentInDialog(dialog, label).top, shown.bottom};
        if (withLabel.bottom - withLabel.top + 2 * margin <= page) shown = withLabel;
    }
    if (shown.bottom - shown.top + 2 * margin <= page) shown = Extent{shown.top - margin, shown.bottom + margin};
    int position = Position(dialog);
    int wanted = position;
    if (shown.bottom > page) wanted += shown.bottom - page;
    if (shown.top - (wanted - position) < 0) wanted = position + shown.top;
    if (wanted != position) ScrollTo(dialog, wanted);
}

}  // namespace platform::controls
