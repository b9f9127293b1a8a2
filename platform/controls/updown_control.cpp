// The spinner (up-down control): steps the number of its buddy edit field,
// or the selection of its buddy list box, within a range, wrapping or not.
// Aligned to its buddy, it takes its place at the buddy's left or right end.
#include <algorithm>
#include <string>

#include "controls/control_base.h"

namespace platform::controls {

namespace {

struct UpDown : Control {
    using Control::Control;
    HWND buddy = nullptr;
    int lower = 0;
    int upper = 32767;  // wide enough for any size the program asks for
    int pos = 0;
    int width = 0;               // the spinner's own width, kept across stretching
    int alignedBuddyWidth = -1;  // the buddy width this spinner left, to align only once
    RECT alignedBuddy{};
};

// Converts the window's screen rectangle to its parent's client coordinates, which MoveWindow
// expects for a child window.
RECT RectInParent(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(nullptr, GetParent(hwnd), p, 2);
    return RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

// Takes the spinner's width from the buddy and puts the spinner in the freed strip. For a buddy at
// 10 with width 100 and a spinner of 16, right alignment narrows the buddy to 84 and puts the
// spinner at 94; left alignment moves the buddy to 26 and puts the spinner at 10.
void Align(UpDown& u) {
    DWORD style = StyleOf(u.hwnd);
    if (!u.buddy || !IsWindow(u.buddy) || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
    RECT b = RectInParent(u.buddy);
    int bw = b.right - b.left;
    // A buddy still exactly where the last alignment left it is not narrowed again, so repeated
    // calls do not eat it away.
    bool already = bw == u.alignedBuddyWidth && b.left == u.alignedBuddy.left && b.top == u.alignedBuddy.top &&
                   b.bottom == u.alignedBuddy.bottom;
    int w = u.width;
    // A buddy no wider than the spinner keeps its size, as nothing would be left of it.
    if (!already && bw > w) {
        bw -= w;
        if (style & UDS_ALIGNRIGHT) {
            MoveWindow(u.buddy, b.left, b.top, bw, b.bottom - b.top, TRUE);
        } else {
            MoveWindow(u.buddy, b.left + w, b.top, bw, b.bottom - b.top, TRUE);
            b.left += w;
        }
        b.right = b.left + bw;
    }
    u.alignedBuddyWidth = bw;
    u.alignedBuddy = b;
    int x = (style & UDS_ALIGNRIGHT) ? b.right : b.left - w;
    MoveWindow(u.hwnd, x, b.top, w, b.bottom - b.top, TRUE);
}

// Kind::Static also serves as the neutral answer when there is no buddy or it is not a known
// control.
Kind BuddyKind(const UpDown& u) {
    Control* c = u.buddy ? FindControl(u.buddy) : nullptr;
    return c ? c->kind : Kind::Static;
}

// The range may be given with lower above upper, so clamping uses these ordered ends; only the
// direction of a step depends on the original order.
int Low(const UpDown& u) { return std::min(u.lower, u.upper); }
int High(const UpDown& u) { return std::max(u.lower, u.upper); }

void WriteBuddy(UpDown& u) {
    if (!(StyleOf(u.hwnd) & UDS_SETBUDDYINT) || !u.buddy || BuddyKind(u) == Kind::ListBox) return;
    std::u16string text;
    for (char c : std::to_string(u.pos)) text.push_back(static_cast<char16_t>(c));
    SendMessageW(u.buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The buddy's number, when it holds one.
bool ReadBuddy(UpDown& u) {
    // True here means there was nothing to read and pos stands as it is.
    if (!(StyleOf(u.hwnd) & UDS_SETBUDDYINT) || !u.buddy || BuddyKind(u) == Kind::ListBox) return true;
    char16_t buffer[64] = {};
    SendMessageW(u.buddy, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer));
    std::u16string text;
    // Commas are dropped before parsing, so "1,250" reads as 1250. If parsing fails, pos keeps its
    // last value.
    for (char16_t* p = buffer; *p; ++p)
        if (*p != u',') text.push_back(*p);
    long long v = 0;
    if (!ParseNumber(text, true, &v)) return false;
    u.pos = static_cast<int>(std::clamp<long long>(v, Low(u), High(u)));
    return true;
}

void Step(UpDown& u, int delta) {
    DWORD style = StyleOf(u.hwnd);
    if (BuddyKind(u) == Kind::ListBox) {
        ListBoxStep(u.buddy, delta, (style & UDS_WRAP) != 0);
        return;
    }
    // Picks up a number typed since the last step. If the field holds none, the step starts from
    // the stored pos.
    ReadBuddy(u);
    // Up (or right) moves towards the upper end of the range, whichever way
    // round the range was given.
    long long next = u.pos + (u.lower <= u.upper ? delta : -delta);
    // Wrapping goes to the opposite end and does not carry the remainder: in a range of 0 to 10, a
    // step of 5 from 8 gives 0.
    if (next > High(u))
        next = (style & UDS_WRAP) ? Low(u) : High(u);
    else if (next < Low(u))
        next = (style & UDS_WRAP) ? High(u) : Low(u);
    u.pos = static_cast<int>(next);
    WriteBuddy(u);
}

void Paint(UpDown& u) {
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(u.hwnd, &ps);
    if (!hdc) return;
    RECT client{};
    GetClientRect(u.hwnd, &client);
    DWORD style = StyleOf(u.hwnd);
    // The spinner looks disabled when either it or its buddy is, and it takes the highlight colour
    // while the buddy has the focus.
    bool enabled = !(style & WS_DISABLED) && (!u.buddy || IsWindowEnabled(u.buddy));
    bool active = u.buddy && HasFocus(u.buddy);
    FillSolid(hdc, client, GetSysColor(COLOR_WINDOW));
    COLORREF ink = GetSysColor(!enabled ? COLOR_GRAYTEXT : active ? COLOR_HIGHLIGHT : COLOR_WINDOWTEXT);
    int w = client.right - client.left, h = client.bottom - client.top;
    if (style & UDS_HORZ) {
        DrawTriangle(hdc, RECT{client.left, client.top, client.left + w / 2, client.bottom}, VK_LEFT, ink);
        DrawTriangle(hdc, RECT{client.left + w / 2, client.top, client.right, client.bottom}, VK_RIGHT, ink);
    } else {
        DrawTriangle(hdc, RECT{client.left, client.top, client.right, client.top + h / 2}, VK_UP, ink);
        DrawTriangle(hdc, RECT{client.left, client.top + h / 2, client.right, client.bottom}, VK_DOWN, ink);
    }
    EndPaint(u.hwnd, &ps);
}

void Tap(UpDown& u, LPARAM lParam) {
    RECT client{};
    GetClientRect(u.hwnd, &client);
    int delta;
    // The left half steps down and the right half up; in a vertical spinner the upper half steps
    // up.
    if (StyleOf(u.hwnd) & UDS_HORZ)
        delta = GET_X_LPARAM(lParam) < (client.right - client.left) / 2 ? -1 : 1;
    else
        delta = GET_Y_LPARAM(lParam) < (client.bottom - client.top) / 2 ? 1 : -1;
    // The focus goes to the buddy rather than to the spinner, before the value changes.
    if (u.buddy && IsFocusableControl(u.buddy) && GetFocus() != u.buddy) SetFocus(u.buddy);
    Step(u, delta);
}

}  // namespace

// Finds the spinner by searching all up-down controls, since the link is stored only on the
// spinner's side.
HWND SpinnerOf(HWND buddy) {
    if (!buddy) return nullptr;
    for (Control* c : ControlsOfKind(Kind::UpDown))
        if (static_cast<UpDown*>(c)->buddy == buddy) return c->hwnd;
    return nullptr;
}

void SpinnerStep(HWND spinner, int delta) {
    if (UpDown* u = ControlOf<UpDown>(spinner, Kind::UpDown)) Step(*u, delta);
}

LRESULT UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto& u = static_cast<UpDown&>(AttachControl(std::make_unique<UpDown>(Kind::UpDown, hwnd)));
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        u.width = cs ? std::max(cs->cx, 1) : 16;
        if (cs && (cs->style & UDS_AUTOBUDDY)) {
            // The automatic buddy is the sibling just before the spinner in window order, so it
            // has to be created before the spinner.
            u.buddy = GetWindow(hwnd, GW_HWNDPREV);
            Align(u);
        }
        return 0;
    }
    UpDown* u = ControlOf<UpDown>(hwnd, Kind::UpDown);
    if (!u) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case UDM_SETRANGE:
            // The low word holds the upper end and the high word the lower, both as signed 16-bit
            // values. The position is fitted to the new range, but the buddy's text is not
            // rewritten.
            u->upper = static_cast<short>(LOWORD(lParam));
            u->lower = static_cast<short>(HIWORD(lParam));
            u->pos = std::clamp(u->pos, Low(*u), High(*u));
            return 0;
        case UDM_GETRANGE: return MAKELONG(static_cast<short>(u->upper), static_cast<short>(u->lower));
        case UDM_SETRANGE32:
            u->lower = static_cast<int>(wParam);
            u->upper = static_cast<int>(lParam);
            u->pos = std::clamp(u->pos, Low(*u), High(*u));
            return 0;
        case UDM_GETRANGE32:
            if (wParam) *reinterpret_cast<int*>(wParam) = u->lower;
            if (lParam) *reinterpret_cast<int*>(lParam) = u->upper;
            return 0;
        case UDM_SETPOS: {
            int old = u->pos;
            u->pos = std::clamp<int>(static_cast<short>(LOWORD(lParam)), Low(*u), High(*u));
            WriteBuddy(*u);
            return old;
        }
        case UDM_GETPOS: {
            // Reads the buddy first, so a typed number counts. A high word of 1 reports that the
            // text was no number; the low word is then the last known position.
            bool ok = ReadBuddy(*u);
            return MAKELONG(static_cast<short>(u->pos), ok ? 0 : 1);
        }
        case UDM_SETBUDDY: {
            HWND old = u->buddy;
            HWND next = reinterpret_cast<HWND>(wParam);
            // 0 keeps the buddy and lays the spinner against it again, after
            // the program has resized the controls.
            if (next && next != u->buddy) {
                u->buddy = next;
                // No real width equals -1, so the next Align treats the new buddy as not yet
                // aligned.
                u->alignedBuddyWidth = -1;
            }
            Align(*u);
            InvalidateRect(hwnd, nullptr, FALSE);
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(u->buddy);
        case WM_LBUTTONDOWN: Tap(*u, lParam); return 0;
        case WM_PAINT: Paint(*u); return 0;
        default: break;
    }
    LRESULT result = 0;
    if (HandleCommonMessage(*u, message, wParam, lParam, &result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform::controls
