// Dialog units and the lookups of a dialog's controls.
#include <algorithm>
#include <string>

#include "controls/control_base.h"
#include "controls/dialog_state.h"
#include "platform/wstring.h"

namespace platform::controls {

// Measures the font in a throwaway memory DC. The 6 by 13 default stands when no DC can be made or
// the metrics are not positive, so callers get non-zero units to multiply by.
DialogUnits UnitsOfFont(HFONT font) {
    DialogUnits units{6, 13};
    HDC hdc = CreateCompatibleDC(nullptr);
    if (!hdc) return units;
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRICW tm{};
    if (GetTextMetricsW(hdc, &tm) && tm.tmAveCharWidth > 0 && tm.tmHeight > 0) units = {tm.tmAveCharWidth, tm.tmHeight};
    // The old font goes back in first, because a DC should not be deleted while the caller's font
    // is still selected into it.
    SelectObject(hdc, old);
    DeleteDC(hdc);
    return units;
}

DialogUnits SystemUnits() { return UnitsOfFont(static_cast<HFONT>(GetStockObject(SYSTEM_FONT))); }

// Walks the window manager's sibling chain. If that yields nothing, the recorded template items
// stand in, filtered with IsWindow because the record may still name destroyed controls.
std::vector<HWND> DialogChildren(HWND dialog) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    if (out.empty())
        if (DialogState* st = FindDialogState(dialog))
            for (HWND c : st->items)
                if (IsWindow(c)) out.push_back(c);
    return out;
}

std::vector<HWND> FocusableChildren(HWND dialog) {
    std::vector<HWND> out;
    for (HWND c : DialogChildren(dialog))
        if (IsFocusableControl(c)) out.push_back(c);
    return out;
}

// Climbs the parent chain. The comparison comes before the style test, so a popup dialog matches
// itself. The climb stops at a window without WS_CHILD because GetParent would then give its
// owner, which does not contain it. A null window is outside.
bool IsInside(HWND dialog, HWND window) {
    for (HWND w = window; w; w = GetParent(w)) {
        if (w == dialog) return true;
        if (!(StyleOf(w) & WS_CHILD)) return false;
    }
    return false;
}

}  // namespace platform::controls

using namespace platform::controls;

// Compares the low 16 bits, so -1 and 65535 name the same control. With duplicate ids the first
// child wins.
HWND GetDlgItem(HWND dialog, int id) {
    if (!dialog) return nullptr;
    for (HWND c : DialogChildren(dialog))
        if (static_cast<WORD>(GetDlgCtrlID(c)) == static_cast<WORD>(id)) return c;
    return nullptr;
}

// Zero is both a valid value and the failure result; `translated` tells them apart and turns TRUE
// only after the range check. A signed -5 comes back as 4294967291.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    char16_t buffer[64] = {};
    SendMessageW(item, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer));
    long long v = 0;
    if (!ParseNumber(buffer, isSigned != FALSE, &v)) return 0;
    if (isSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > UINT32_MAX)) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    std::string digits = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    std::u16string text(digits.begin(), digits.end());
    return SetDlgItemTextW(dialog, id, text.c_str());
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR out, int max) {
    if (!out || max <= 0) return 0;
    out[0] = 0;
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    return static_cast<UINT>(SendMessageW(item, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(out)));
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    return SendMessageW(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE : FALSE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

// Wraps at both ends. Adding n - 1 steps back without going below zero in unsigned arithmetic:
// with three items, going back from 0 gives (0 + 3 - 1) % 3 = 2.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> items = FocusableChildren(dialog);
    if (items.empty()) return nullptr;
    auto it = std::find(items.begin(), items.end(), control);
    if (it == items.end()) return previous ? items.back() : items.front();
    size_t i = static_cast<size_t>(it - items.begin());
    size_t n = items.size();
    return items[previous ? (i + n - 1) % n : (i + 1) % n];
}

// Horizontal units are quarters of baseX and vertical ones eighths of baseY. With units of 6 by
// 13, x = 40 becomes 60 pixels and y = 16 becomes 26. A window without a dialog record uses the
// system font's units.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
    if (!rect) return FALSE;
    DialogState* st = FindDialogState(dialog);
    DialogUnits u = st ? st->units : SystemUnits();
    rect->left = rect->left * u.baseX / 4;
    rect->right = rect->right * u.baseX / 4;
    rect->top = rect->top * u.baseY / 8;
    rect->bottom = rect->bottom * u.baseY / 8;
    return TRUE;
}

LONG GetDialogBaseUnits() {
    DialogUnits u = SystemUnits();
    return MAKELONG(u.baseX, u.baseY);
}
