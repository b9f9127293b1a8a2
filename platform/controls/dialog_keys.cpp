// The keys of a dialog, as on the phone: the focused control (or a dialog
// without focusable controls) gets the keys it asks for with WM_GETDLGCODE;
// otherwise Up and Down move the focus, Left and Right step a spinner's
// buddy or a list box, Enter is Done (IDOK) and Back deletes in an edit
// field or is Cancel (IDCANCEL).
#include <algorithm>

#include "controls/control_base.h"
#include "controls/dialog_state.h"

using namespace platform::controls;

namespace {

bool IsNavigationKey(WPARAM key) {
    switch (key) {
        case VK_UP:
        case VK_DOWN:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_RETURN:
        case VK_TBACK: return true;
        default: return false;
    }
}

void MoveFocus(HWND dialog, HWND from, bool forward) {
    std::vector<HWND> items = FocusableChildren(dialog);
    if (items.empty()) return;
    auto it = std::find(items.begin(), items.end(), from);
    HWND to;
    if (it == items.end())
        to = forward ? items.front() : items.back();
    else if (forward)
        to = it + 1 == items.end() ? *it : *(it + 1);
    else
        to = it == items.begin() ? *it : *(it - 1);
    if (to != GetFocus()) SetFocus(to);
}

// Left and Right on a list box, or on an edit field whose spinner takes the
// horizontal arrow keys.
bool StepControl(HWND control, int delta) {
    Control* c = FindControl(control);
    if (!c) return false;
    HWND spinner = SpinnerOf(control);
    if (c->kind == Kind::ListBox) {
        if (spinner)
            SpinnerStep(spinner, delta);
        else
            ListBoxStep(control, delta, false);
        return true;
    }
    if (c->kind == Kind::Edit && spinner &&
        (StyleOf(spinner) & (UDS_ARROWKEYS | UDS_HORZ)) == (UDS_ARROWKEYS | UDS_HORZ)) {
        SpinnerStep(spinner, delta);
        return true;
    }
    return false;
}

bool IsEditableEdit(HWND control) {
    Control* c = FindControl(control);
    return c && c->kind == Kind::Edit && !(StyleOf(control) & ES_READONLY);
}

}  // namespace

BOOL IsDialogMessageW(HWND dialog, MSG* msg) {
    if (!dialog || !msg || !IsInside(dialog, msg->hwnd)) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP) return FALSE;
    WPARAM key = msg->wParam;
    if (!IsNavigationKey(key)) return FALSE;

    HWND focus = GetFocus();
    HWND target = IsInside(dialog, focus) ? focus : dialog;
    bool self = target == dialog;
    if (self && !FocusableChildren(dialog).empty()) self = false;
    LRESULT code = SendMessageW(target, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(msg));
    bool arrow = key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT;
    bool wanted = (code & DLGC_WANTALLKEYS) || (arrow && (code & DLGC_WANTARROWS)) || (self && code != 0);
    if (wanted) return FALSE;  // the caller dispatches it to the focused window
    if (msg->message == WM_KEYUP) return TRUE;

    switch (key) {
        case VK_UP:
        case VK_DOWN: MoveFocus(dialog, target, key == VK_DOWN); return TRUE;
        case VK_LEFT:
        case VK_RIGHT:
            if (StepControl(target, key == VK_RIGHT ? 1 : -1)) return TRUE;
            return FALSE;  // an edit field moves its caret
        case VK_RETURN:
            if (!(msg->lParam & 0x40000000)) SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return TRUE;
        case VK_TBACK:
            if (IsEditableEdit(target))
                SendMessageW(target, WM_KEYDOWN, VK_BACK, msg->lParam);
            else if (!(msg->lParam & 0x40000000))
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return TRUE;
        default: return FALSE;
    }
}
