/*
 * Maps each control window to its state, registers the window classes and answers the messages
 * that controls treat alike; the rest is helpers for notifying parents, drawing, focus and reading
 * numbers. EnsureControlClasses has to run before a window of these classes is created. A
 * control's procedure then attaches its state at WM_CREATE, looks it up again for later messages
 * and passes what it does not handle itself to HandleCommonMessage, which drops the state at
 * WM_DESTROY. The table owns the states, so a pointer or reference to one is good only until its
 * window is destroyed or the device shuts down.
 */
#include "controls/control_base.h"

#include <algorithm>
#include <unordered_map>

#include "controls/dialog_state.h"
#include "platform/device.h"
#include "platform/internal/dialogs.h"

namespace platform::controls {

namespace {

// Built on first use, so it does not depend on the order in which static objects are initialised.
// Each state is its own heap object, so its address stays the same when the table grows.
std::unordered_map<HWND, std::unique_ptr<Control>>& Table() {
    static std::unordered_map<HWND, std::unique_ptr<Control>> table;
    return table;
}

struct ClassEntry {
    const char16_t* name;
    WNDPROC proc;
};

// The dialog class is last, and EnsureControlClasses relies on that: once it is registered, the
// entries before it have been through registration too.
constexpr ClassEntry kClasses[] = {
    {WC_STATICW, StaticProc},          {WC_EDITW, EditProc},        {WC_BUTTONW, ButtonProc},
    {WC_LISTBOXW, ListBoxProc},        {UPDOWN_CLASSW, UpDownProc}, {WC_LISTVIEWW, ListViewProc},
    {kDialogClass, DialogProcOfClass},
};

}  // namespace

Control* FindControl(HWND hwnd) {
    auto it = Table().find(hwnd);
    return it == Table().end() ? nullptr : it->second.get();
}

// The reference is taken before the move, which leaves `control` empty but the object where it
// was. Attaching a second state to the same window destroys the first.
Control& AttachControl(std::unique_ptr<Control> control) {
    Control& c = *control;
    Table()[c.hwnd] = std::move(control);
    return c;
}

void DetachControl(HWND hwnd) { Table().erase(hwnd); }

// The order is that of the hash table, not of creation or of the screen. The pointers are
// borrowed.
std::vector<Control*> ControlsOfKind(Kind kind) {
    std::vector<Control*> out;
    for (auto& [hwnd, c] : Table())
        if (c->kind == kind) out.push_back(c.get());
    return out;
}

void DropAllControls() { Table().clear(); }

void EnsureControlClasses() {
    WNDCLASSW existing{};
    // Makes repeated calls cheap, as each dialog makes one, and keeps the shutdown handler from
    // being added again while the classes exist.
    if (GetClassInfoW(nullptr, kDialogClass, &existing)) return;
    for (const ClassEntry& e : kClasses) {
        WNDCLASSW wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = e.proc;
        // Dialogs keep DWL_MSGRESULT, DWL_DLGPROC and DWL_USER.
        wc.cbWndExtra = e.proc == DialogProcOfClass ? DWL_USER + static_cast<int>(sizeof(LONG_PTR)) : 0;
        wc.lpszClassName = e.name;
        RegisterClassW(&wc);
    }
    // The classes die with the window manager's state of this device; so
    // must the controls' state.
    if (Device::Exists()) Device::Get().OnShutdown([] { DropAllControls(); });
}

bool HandleCommonMessage(Control& c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_DESTROY: {
            // The control's state goes first; `c` is gone after this.
            HWND hwnd = c.hwnd;
            DetachControl(hwnd);
            *result = DefWindowProcW(hwnd, message, wParam, lParam);
            return true;
        }
        case WM_SETFONT:
            c.font = reinterpret_cast<HFONT>(wParam);
            // The low word of lParam is the caller's redraw flag; the dialog code passes FALSE
            // because its controls are not on show yet.
            if (LOWORD(lParam)) InvalidateRect(c.hwnd, nullptr, TRUE);
            *result = 0;
            return true;
        case WM_GETFONT: *result = reinterpret_cast<LRESULT>(c.font); return true;
        case WM_SETTEXT: {
            const auto* text = reinterpret_cast<const char16_t*>(lParam);
            // The text is copied, and a null pointer clears it. Painting uses this copy; the
            // window manager is passed the message as well, but its answer is ignored.
            c.text = text ? text : u"";
            DefWindowProcW(c.hwnd, message, wParam, lParam);
            InvalidateRect(c.hwnd, nullptr, TRUE);
            *result = TRUE;
            return true;
        }
        case WM_GETTEXT: {
            auto* out = reinterpret_cast<char16_t*>(lParam);
            int max = static_cast<int>(wParam);
            if (!out || max <= 0) {
                *result = 0;
                return true;
            }
            // The caller's size counts the terminator. With room for 5, "Cancel" gives n = min(4,
            // 6) = 4: "Canc" and a zero are written and 4 is returned.
            int n = std::min<int>(max - 1, static_cast<int>(c.text.size()));
            c.text.copy(out, n);
            out[n] = 0;
            *result = n;
            return true;
        }
        case WM_GETTEXTLENGTH: *result = static_cast<LRESULT>(c.text.size()); return true;
        case WM_ENABLE:
        case WM_SIZE:
            InvalidateRect(c.hwnd, nullptr, TRUE);
            *result = 0;
            return true;
        case WM_ERASEBKGND:
            *result = 1;  // painting covers the whole control
            return true;
        default: return false;
    }
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

bool HasFocus(HWND hwnd) { return hwnd && GetFocus() == hwnd; }

HFONT FontOf(const Control& c) { return c.font ? c.font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

// Cut to 16 bits because WM_COMMAND has only a low word for it: an id of -1 comes out as 65535,
// here and in WM_NOTIFY alike.
int ControlId(HWND hwnd) { return static_cast<int>(static_cast<WORD>(GetDlgCtrlID(hwnd))); }

// The id goes in the low word and the code in the high word: id 100 with code 1 gives 0x00010064.
// The call returns only after the parent has handled it, so the control may be gone by then.
void NotifyCommand(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(ControlId(control), code), reinterpret_cast<LPARAM>(control));
}

// The parent gets the address of the caller's header, so a control can pass the header at the
// start of a larger structure. The return value is the parent's answer, or 0 without a parent.
LRESULT NotifyParent(HWND control, NMHDR& header, int code) {
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(ControlId(control));
    header.code = code;
    HWND parent = GetParent(control);
    if (!parent) return 0;
    return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

int FontHeight(HDC hdc) {
    TEXTMETRICW tm{};
    // A usable height even when the metrics fail, so that layouts based on it do not collapse to
    // zero.
    if (!GetTextMetricsW(hdc, &tm) || tm.tmHeight <= 0) return 13;
    return tm.tmHeight;
}

int TextWidth(HDC hdc, std::u16string_view text) {
    if (text.empty()) return 0;
    SIZE size{};
    if (!GetTextExtentPoint32W(hdc, text.data(), static_cast<int>(text.size()), &size)) return 0;
    return size.cx;
}

void FillSolid(HDC hdc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, &rect, brush);
    DeleteObject(brush);
}

void FrameSolid(HDC hdc, const RECT& rect, COLORREF color, int thickness) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT r = rect;
    // Each pass draws a one-pixel frame and moves inwards, stopping when no area is left. A 10 by
    // 3 rectangle takes frames of 10 by 3 and 8 by 1, then no more, whatever the thickness.
    for (int i = 0; i < thickness && r.right - r.left > 0 && r.bottom - r.top > 0; ++i) {
        FrameRect(hdc, &r, brush);
        r.left++;
        r.top++;
        r.right--;
        r.bottom--;
    }
    DeleteObject(brush);
}

void DrawControlFrame(HDC hdc, const RECT& rect, bool focused, bool enabled) {
    if (focused)
        FrameSolid(hdc, rect, GetSysColor(COLOR_HIGHLIGHT), 2);
    else
        FrameSolid(hdc, rect, GetSysColor(enabled ? COLOR_BTNSHADOW : COLOR_GRAYTEXT), 1);
}

void DrawTriangle(HDC hdc, const RECT& box, int direction, COLORREF color) {
    int w = box.right - box.left;
    int h = box.bottom - box.top;
    // For a box 20 by 12 at the origin the size is 12 / 3 = 4 and the centre (10, 6). Pointing
    // down, the tip is (10, 8) and the base runs from (6, 4) to (14, 4): 4 deep and 8 wide.
    int size = std::max(2, std::min(w, h) / 3);
    int cx = box.left + w / 2;
    int cy = box.top + h / 2;
    POINT p[3];
    switch (direction) {
        case VK_LEFT:
            p[0] = {cx - size / 2, cy};
            p[1] = {cx + size / 2, cy - size};
            p[2] = {cx + size / 2, cy + size};
            break;
        case VK_RIGHT:
            p[0] = {cx + size / 2, cy};
            p[1] = {cx - size / 2, cy - size};
            p[2] = {cx - size / 2, cy + size};
            break;
        case VK_UP:
            p[0] = {cx, cy - size / 2};
            p[1] = {cx - size, cy + size / 2};
            p[2] = {cx + size, cy + size / 2};
            break;
        // Any direction that is not left, right or up is drawn as down.
        default:
            p[0] = {cx, cy + size / 2};
            p[1] = {cx - size, cy - size / 2};
            p[2] = {cx + size, cy - size / 2};
            break;
    }
    HBRUSH brush = CreateSolidBrush(color);
    // A pen in the fill colour, so the outline does not show in whatever pen was selected before.
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    Polygon(hdc, p, 3);
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Windows without a state here, static texts and spinners never qualify. Only the control's own
// style bits are read, so a control can qualify while its dialog is still hidden.
bool IsFocusableControl(HWND hwnd) {
    Control* c = FindControl(hwnd);
    if (!c) return false;
    DWORD style = StyleOf(hwnd);
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) return false;
    switch (c->kind) {
        case Kind::Edit:
        case Kind::ListBox:
        case Kind::ListView:
        case Kind::Button: return true;
        default: return false;
    }
}

void OnFocusChange(HWND control, bool gained) {
    InvalidateRect(control, nullptr, FALSE);
    if (HWND spinner = SpinnerOf(control)) InvalidateRect(spinner, nullptr, FALSE);
    if (gained) ScrollIntoView(control);
}

bool ParseNumber(std::u16string_view text, bool isSigned, long long* value) {
    size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    // The index moves past either sign, but only a minus sets the flag. In an unsigned field a
    // sign stays put and makes the digit check below fail.
    if (isSigned && i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    size_t digits = 0;
    long long v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        v = v * 10 + (text[i] - u'0');
        // Checked after each digit, so `v` cannot overflow however long the text is: 4294967295
        // passes, 4294967296 fails. The sign comes later, so -4294967295 passes too, and a caller
        // that needs a narrower range must check it.
        if (v > 0xFFFFFFFFLL) return false;
    }
    while (i < text.size() && text[i] == u' ') ++i;
    // Rejects text without digits, such as "-", and anything left over: "12 3" stops at the 3. On
    // failure `*value` is left untouched.
    if (digits == 0 || i != text.size()) return false;
    *value = negative ? -v : v;
    return true;
}

}  // namespace platform::controls
