// Buttons: check boxes that toggle themselves (BS_AUTOCHECKBOX) or only
// show a state the program sets (BS_CHECKBOX), and push buttons.
#include <algorithm>

#include "controls/control_base.h"

namespace platform::controls {

namespace {

// The button type sits in the low four bits of the style; flags above them, such as WS_ and other
// BS_ bits, have to be masked off before a type is compared.
constexpr DWORD kTypeMask = 0x0F;

struct Button : Control {
    using Control::Control;
    // Holds only BST_CHECKED or BST_UNCHECKED: both Click and BM_SETCHECK reduce to these two.
    UINT check = BST_UNCHECKED;
    // True from the pointer press until its release or the loss of the capture. A release clicks
    // only while this is set.
    bool pressed = false;
};

DWORD TypeOf(HWND hwnd) { return StyleOf(hwnd) & kTypeMask; }

bool IsCheckBox(HWND hwnd) {
    DWORD type = TypeOf(hwnd);
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

// An automatic check box flips before the parent hears of it, so a BN_CLICKED handler that asks
// BM_GETCHECK gets the new state. The notification is sent, not posted: the parent may destroy the
// button while handling it, so `b` must not be used after it, here or in the callers.
void Click(Button& b) {
    if (TypeOf(b.hwnd) == BS_AUTOCHECKBOX) {
        b.check = b.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        InvalidateRect(b.hwnd, nullptr, FALSE);
    }
    NotifyCommand(b.hwnd, BN_CLICKED);
}

void PaintCheckBox(Button& b, HDC hdc, const RECT& client, bool enabled, bool focused) {
    int height = FontHeight(hdc);
    // With a font height of 13 and a client 20 pixels tall, the box is min(13, 18) = 13 and its
    // top is (20 - 13) / 2 = 3. The square then spans 3 to 16 both ways and the text starts at x =
    // 20. The floor of 7 leaves room for the tick in a very low control.
    int box = std::min<int>(height, client.bottom - client.top - 2);
    box = std::max(box, 7);
    int top = client.top + (int(client.bottom - client.top) - box) / 2;
    RECT square{client.left + 3, top, client.left + 3 + box, top + box};
    COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    FillSolid(hdc, square, GetSysColor(COLOR_WINDOW));
    FrameSolid(hdc, square, ink, 1);
    if (b.check == BST_CHECKED) {
        HPEN pen = CreatePen(PS_SOLID, std::max(1, box / 6), ink);
        HGDIOBJ old = SelectObject(hdc, pen);
        // The tick runs from the middle of the left side to the bottom and up to the top right.
        // For the square 3 to 16 that is (5, 9), (7, 13), (13, 5), with a pen 13 / 6 = 2 wide.
        int l = square.left + 2, r = square.right - 3, t = square.top + 2, bt = square.bottom - 3;
        MoveToEx(hdc, l, t + (bt - t) / 2, nullptr);
        LineTo(hdc, l + (r - l) / 3, bt);
        LineTo(hdc, r, t);
        // The pen has to leave the device context before it is deleted.
        SelectObject(hdc, old);
        DeleteObject(pen);
    }
    RECT text{square.right + 4, client.top, client.right - 2, client.bottom};
    SetTextColor(hdc, ink);
    DrawTextW(hdc, b.text.c_str(), static_cast<int>(b.text.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // Drawn last and around the whole client, so neither the box nor the text covers the focus
    // mark.
    if (focused) FrameSolid(hdc, client, GetSysColor(COLOR_HIGHLIGHT), 2);
}

void PaintPushButton(Button& b, HDC hdc, const RECT& client, bool enabled, bool focused) {
    FillSolid(hdc, client, GetSysColor(b.pressed ? COLOR_BTNSHADOW : COLOR_BTNFACE));
    DrawControlFrame(hdc, client, focused, enabled);
    RECT text = client;
    SetTextColor(hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(hdc, b.text.c_str(), static_cast<int>(b.text.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

void Paint(Button& b) {
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(b.hwnd, &ps);
    if (!hdc) return;
    RECT client{};
    GetClientRect(b.hwnd, &client);
    bool enabled = !(StyleOf(b.hwnd) & WS_DISABLED);
    bool focused = HasFocus(b.hwnd);
    // The whole client is filled here because HandleCommonMessage answers WM_ERASEBKGND without
    // erasing anything.
    FillSolid(hdc, client, GetSysColor(COLOR_WINDOW));
    // The font goes in before either painter runs, since PaintCheckBox sizes its box from the font
    // selected in `hdc`.
    HGDIOBJ old = SelectObject(hdc, FontOf(b));
    SetBkMode(hdc, TRANSPARENT);
    if (IsCheckBox(b.hwnd))
        PaintCheckBox(b, hdc, client, enabled, focused);
    else
        PaintPushButton(b, hdc, client, enabled, focused);
    SelectObject(hdc, old);
    EndPaint(b.hwnd, &ps);
}

// While the button has the capture, points outside it arrive too, with negative coordinates to the
// left or above, hence the signed extraction. The right and bottom edges are exclusive: in a
// client 80 wide, x = 79 is inside and 80 is not.
bool Inside(HWND hwnd, LPARAM lParam) {
    RECT client{};
    GetClientRect(hwnd, &client);
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto& c = AttachControl(std::make_unique<Button>(Kind::Button, hwnd));
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (cs && cs->lpszName) c.text = cs->lpszName;
        return 0;
    }
    // There is no state before WM_CREATE or after WM_DESTROY; messages at those times get the
    // default handling.
    Button* b = ControlOf<Button>(hwnd, Kind::Button);
    if (!b) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_GETDLGCODE: {
            // The action key presses a push button or an automatic check box; on
            // a display-only check box it stays the dialog's Done.
            const MSG* m = reinterpret_cast<const MSG*>(lParam);
            bool action = m && (m->message == WM_KEYDOWN || m->message == WM_KEYUP) &&
                          (m->wParam == VK_RETURN || m->wParam == VK_SPACE);
            return action && TypeOf(hwnd) != BS_CHECKBOX ? DLGC_WANTALLKEYS : 0;
        }
        case WM_KEYDOWN:
            // Bit 30 of lParam is set when the key was already down, so a held key clicks once and
            // its repeats do nothing.
            if ((wParam == VK_RETURN || wParam == VK_SPACE) && !(lParam & 0x40000000)) Click(*b);
            return 0;
        case WM_LBUTTONDOWN:
            if (IsFocusableControl(hwnd) && GetFocus() != hwnd) SetFocus(hwnd);
            b->pressed = true;
            // The capture brings the release here even when the pointer has left the button, so
            // `pressed` is cleared.
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_LBUTTONUP:
            if (b->pressed) {
                // The state is settled and the repaint queued before Click, whose parent handler
                // may open a modal dialog or destroy this button. Releasing outside ends the press
                // without a click.
                b->pressed = false;
                if (GetCapture() == hwnd) ReleaseCapture();
                InvalidateRect(hwnd, nullptr, FALSE);
                if (Inside(hwnd, lParam)) Click(*b);
            }
            return 0;
        // Another window took the capture, so the press is cancelled and a later release does not
        // click.
        case WM_CAPTURECHANGED: b->pressed = false; return 0;
        case BM_GETCHECK: return b->check;
        case BM_SETCHECK:
            // Any value other than BST_CHECKED counts as unchecked. The parent is not notified, so
            // a program can set the state from its own BN_CLICKED handler without a loop.
            b->check = static_cast<UINT>(wParam) == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: OnFocusChange(hwnd, message == WM_SETFOCUS); return 0;
        case WM_PAINT: Paint(*b); return 0;
        default: break;
    }
    LRESULT result = 0;
    // On WM_DESTROY this frees the state behind `b`, so nothing may touch it afterwards.
    if (HandleCommonMessage(*b, message, wParam, lParam, &result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform::controls
