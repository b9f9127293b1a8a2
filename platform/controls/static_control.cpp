// Static text: a label drawn in its font, wrapped to its width, aligned
// left, centred or right.
#include "controls/control_base.h"

namespace platform::controls {

namespace {

void Paint(Control& c) {
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(c.hwnd, &ps);
    if (!hdc) return;
    RECT client{};
    GetClientRect(c.hwnd, &client);
    HBRUSH background = nullptr;
    // The parent may choose the background by returning a brush for WM_CTLCOLORSTATIC. The brush
    // is not deleted here; without a parent or a brush, the window colour is used.
    if (HWND parent = GetParent(c.hwnd))
        background = reinterpret_cast<HBRUSH>(
            SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(c.hwnd)));
    if (background)
        FillRect(hdc, &client, background);
    else
        FillSolid(hdc, client, GetSysColor(COLOR_WINDOW));
    DWORD style = StyleOf(c.hwnd);
    UINT format = DT_WORDBREAK;
    // The two low style bits hold one value, not separate flags, so they are compared as a whole.
    // Left alignment needs no flag, being what DrawTextW does by default.
    if ((style & 0x3) == SS_CENTER) format |= DT_CENTER;
    if ((style & 0x3) == SS_RIGHT) format |= DT_RIGHT;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    HGDIOBJ old = SelectObject(hdc, FontOf(c));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor((style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    // DrawTextW takes a rectangle it may modify, so it gets a copy.
    RECT r = client;
    DrawTextW(hdc, c.text.c_str(), static_cast<int>(c.text.size()), &r, format);
    SelectObject(hdc, old);
    EndPaint(c.hwnd, &ps);
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto& c = AttachControl(std::make_unique<Control>(Kind::Static, hwnd));
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The label's first text comes from the window name given at creation; without a name it
        // stays empty.
        if (cs && cs->lpszName) c.text = cs->lpszName;
        return 0;
    }
    Control* c = ControlOf<Control>(hwnd, Kind::Static);
    if (!c) return DefWindowProcW(hwnd, message, wParam, lParam);
    LRESULT result = 0;
    // The common handler goes first, and painting happens here only if it leaves WM_PAINT
    // unhandled.
    if (HandleCommonMessage(*c, message, wParam, lParam, &result)) return result;
    if (message == WM_PAINT) {
        Paint(*c);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform::controls
