// The single-line edit field: typing at the caret, number-only and
// read-only fields, selection, horizontal scrolling, and the Back key that
// deletes the character before the caret. On a telephone keypad a text
// field types letters from the number keys by multi-tap, the letter being
// typed shown selected until it is kept; Pound switches the field between
// letters (abc) and digits (123), and the focused field names its mode in
// its right corner.
#include <algorithm>

#include "controls/control_base.h"
#include "controls/multi_tap.h"
#include "platform/device.h"
#include "platform/internal/windowing.h"

namespace platform::controls {

namespace {

constexpr size_t kNoLimit = 0x7FFFFFFE;
constexpr int kPadding = 3;
// Keeps the letter being typed once the pause is over.
constexpr UINT_PTR kLetterTimer = 1;
constexpr std::u16string_view kLettersMode = u"abc";
constexpr std::u16string_view kDigitsMode = u"123";

struct Edit : Control {
    using Control::Control;
    size_t caret = 0;
    size_t anchor = 0;
    size_t limit = kNoLimit;
    int scroll = 0;  // pixels of text scrolled out at the left
    MultiTap tap;
    size_t letterAt = 0;  // where the pending letter of `tap` is
    bool digits = false;  // the number keys type digits (123), not letters (abc)

    size_t selStart() const { return std::min(caret, anchor); }
    size_t selEnd() const { return std::max(caret, anchor); }
};

bool ReadOnly(HWND hwnd) { return (StyleOf(hwnd) & ES_READONLY) != 0; }

// Ends each edit of the text. The copy goes straight to DefWindowProcW, since sending WM_SETTEXT
// to the window would re-enter EditProc, which resets the caret and calls Changed again. The
// parent is told last, when text and caret already agree.
void Changed(Edit& e) {
    DefWindowProcW(e.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
    InvalidateRect(e.hwnd, nullptr, FALSE);
    NotifyCommand(e.hwnd, EN_CHANGE);
}

// Fields that take letters by multi-tap: editable, not number-only, on a
// device whose keypad has number keys.
bool TakesLetters(HWND hwnd) {
    const DWORD style = StyleOf(hwnd);
    return !(style & (ES_READONLY | ES_NUMBER)) && Device::Exists() && HasNumberKeys(Device::Get().profile());
}

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Deletes the selection if there is one, otherwise the character before the caret. At the start of
// the text it returns without sending EN_CHANGE.
void BackPress(Edit& e) {
    if (ReadOnly(e.hwnd)) {
        MessageBeep(MB_OK);
        return;
    }
    if (e.selStart() != e.selEnd()) {
        e.text.erase(e.selStart(), e.selEnd() - e.selStart());
        // selStart() is worked out from the old ends before either is assigned, so both land where
        // the erased part began.
        e.caret = e.anchor = e.selStart();
    } else if (e.caret > 0) {
        // A surrogate pair goes as a whole, so that no lone half is left. With one letter and one
        // pair before the caret at 3, n is 2 and the caret ends at 1.
        size_t n = (e.caret >= 2 && IsLowSurrogate(e.text[e.caret - 1])) ? 2 : 1;
        e.text.erase(e.caret - n, n);
        e.caret = e.anchor = e.caret - n;
    } else {
        return;
    }
    Changed(e);
}

// The caret stays put, as the text after it closes up. A selection is handed to BackPress, which
// removes just the selection in that case.
void DeleteAfter(Edit& e) {
    if (ReadOnly(e.hwnd)) return;
    if (e.selStart() != e.selEnd()) {
        BackPress(e);
        return;
    }
    if (e.caret >= e.text.size()) return;
    size_t n = (e.caret + 1 < e.text.size() && IsLowSurrogate(e.text[e.caret + 1])) ? 2 : 1;
    e.text.erase(e.caret, n);
    Changed(e);
}

// True when the character went in.
bool Type(Edit& e, char16_t ch) {
    if (ch == u'\b') {
        BackPress(e);
        return false;
    }
    if (ch < 0x20) return false;
    DWORD style = StyleOf(e.hwnd);
    if ((style & ES_READONLY) || ((style & ES_NUMBER) && (ch < u'0' || ch > u'9'))) {
        MessageBeep(MB_OK);
        return false;
    }
    size_t keep = e.text.size() - (e.selEnd() - e.selStart());
    if (keep >= e.limit) {
        MessageBeep(MB_OK);
        return false;
    }
    e.text.replace(e.selStart(), e.selEnd() - e.selStart(), 1, ch);
    e.caret = e.anchor = e.selStart() + 1;
    Changed(e);
    return true;
}

// The pending letter stops being the selection, as it is kept.
void UnselectLetter(Edit& e) {
    if (e.anchor != e.letterAt || e.caret != e.letterAt + 1) return;
    e.anchor = e.caret;
    InvalidateRect(e.hwnd, nullptr, FALSE);
}

void KeepLetter(Edit& e) {
    if (!e.tap.pending()) return;
    e.tap.Commit();
    KillTimer(e.hwnd, kLetterTimer);
    UnselectLetter(e);
}

// A number key of the keypad: a letter in a text field, stepping the one
// just typed when it is the same key again; a digit otherwise.
void KeypadNumber(Edit& e, int key) {
    const bool wasPending = e.tap.pending();
    std::optional<MultiTap::Letter> letter;
    if (TakesLetters(e.hwnd) && !e.digits) letter = e.tap.Press(key, static_cast<DWORD>(GetMessageTime()));
    if (!letter) {
        KeepLetter(e);
        Type(e, char16_t(key));
        return;
    }
    if (wasPending && !letter->replaces) UnselectLetter(e);
    if (!Type(e, letter->ch)) {
        e.tap.Commit();
        KillTimer(e.hwnd, kLetterTimer);
        return;
    }
    e.letterAt = e.caret - 1;
    e.anchor = e.letterAt;
    SetTimer(e.hwnd, kLetterTimer, kMultiTapStepMs, nullptr);
}

void SwitchMode(Edit& e) {
    KeepLetter(e);
    e.digits = !e.digits;
    InvalidateRect(e.hwnd, nullptr, FALSE);
}

// Drops any selection and clamps to the text length, which lets the Right key pass caret + 1
// without checking for the end.
void MoveCaret(Edit& e, size_t to) {
    e.caret = e.anchor = std::min(to, e.text.size());
    InvalidateRect(e.hwnd, nullptr, FALSE);
}

// The mode a focused text field names in its corner; empty for a field
// without one.
std::u16string_view ModeLabel(const Edit& e) {
    if (!HasFocus(e.hwnd) || !TakesLetters(e.hwnd)) return {};
    return e.digits ? kDigitsMode : kLettersMode;
}

// Where the text goes: inside the frame, left of the mode label, in the
// font selected into `hdc`.
RECT TextArea(const Edit& e, HDC hdc) {
    RECT r{};
    GetClientRect(e.hwnd, &r);
    r.left += kPadding;
    r.right -= kPadding;
    r.top += 2;
    r.bottom -= 2;
    if (std::u16string_view mode = ModeLabel(e); !mode.empty()) r.right -= TextWidth(hdc, mode) + kPadding;
    return r;
}

// Keeps the caret inside the visible part of the field.
void ScrollToCaret(Edit& e, HDC hdc, int width) {
    int caretX = TextWidth(hdc, std::u16string_view(e.text).substr(0, e.caret));
    int total = TextWidth(hdc, e.text);
    if (caretX - e.scroll > width - 1) e.scroll = caretX - width + 1;
    if (caretX < e.scroll) e.scroll = caretX;
    e.scroll = std::max(0, std::min(e.scroll, std::max(0, total - width + 1)));
}

void Paint(Edit& e) {
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(e.hwnd, &ps);
    if (!hdc) return;
    RECT client{};
    GetClientRect(e.hwnd, &client);
    DWORD style = StyleOf(e.hwnd);
    bool enabled = !(style & WS_DISABLED);
    bool focused = HasFocus(e.hwnd);
    FillSolid(hdc, client, GetSysColor((style & ES_READONLY) || !enabled ? COLOR_BTNFACE : COLOR_WINDOW));
    DrawControlFrame(hdc, client, focused, enabled);

    HGDIOBJ old = SelectObject(hdc, FontOf(e));
    RECT area = TextArea(e, hdc);
    int width = area.right - area.left;
    ScrollToCaret(e, hdc, width);
    int height = FontHeight(hdc);
    int y = area.top + std::max(0, (int(area.bottom - area.top) - height) / 2);
    int x = area.left - e.scroll;
    int total = TextWidth(hdc, e.text);
    if (total < width) {
        if ((style & 0x3) == ES_CENTER) x = area.left + (width - total) / 2;
        if ((style & 0x3) == ES_RIGHT) x = area.right - total;
    }
    SetBkMode(hdc, TRANSPARENT);
    if (std::u16string_view mode = ModeLabel(e); !mode.empty()) {
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        ExtTextOutW(hdc, area.right + kPadding, y, 0, nullptr, mode.data(), static_cast<UINT>(mode.size()), nullptr);
    }
    IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
    SetTextColor(hdc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    std::u16string_view text(e.text);
    if (focused && e.selStart() != e.selEnd()) {
        int from = x + TextWidth(hdc, text.substr(0, e.selStart()));
        int to = x + TextWidth(hdc, text.substr(0, e.selEnd()));
        FillSolid(hdc, RECT{from, y, to, y + height}, GetSysColor(COLOR_HIGHLIGHT));
    }
    if (!text.empty()) ExtTextOutW(hdc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    if (focused && e.selStart() != e.selEnd()) {
        // The selected part again, in the highlight text colour.
        int from = x + TextWidth(hdc, text.substr(0, e.selStart()));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        auto part = text.substr(e.selStart(), e.selEnd() - e.selStart());
        ExtTextOutW(hdc, from, y, 0, nullptr, part.data(), static_cast<UINT>(part.size()), nullptr);
    }
    if (focused && !(style & ES_READONLY)) {
        int cx = x + TextWidth(hdc, text.substr(0, e.caret));
        FillSolid(hdc, RECT{cx, y, cx + 1, y + height}, GetSysColor(COLOR_WINDOWTEXT));
    }
    SelectObject(hdc, old);
    EndPaint(e.hwnd, &ps);
}

// The caret position nearest to a tap at client x.
size_t PositionAt(Edit& e, int clientX) {
    HDC hdc = GetDC(e.hwnd);
    if (!hdc) return e.text.size();
    HGDIOBJ old = SelectObject(hdc, FontOf(e));
    RECT area = TextArea(e, hdc);
    int target = clientX - area.left + e.scroll;
    size_t best = 0;
    int previous = 0;
    for (size_t i = 1; i <= e.text.size(); ++i) {
        int w = TextWidth(hdc, std::u16string_view(e.text).substr(0, i));
        if (target >= (previous + w) / 2) best = i;
        previous = w;
    }
    SelectObject(hdc, old);
    ReleaseDC(e.hwnd, hdc);
    return best;
}

// A negative start just drops the selection and keeps the caret. A negative end means the end of
// the text, so 0 and -1 select everything, with the caret last.
LRESULT SetSel(Edit& e, WPARAM wParam, LPARAM lParam) {
    int start = static_cast<int>(wParam);
    int end = static_cast<int>(lParam);
    size_t n = e.text.size();
    if (start < 0) {
        e.anchor = e.caret;
    } else {
        e.anchor = std::min<size_t>(start, n);
        e.caret = end < 0 ? n : std::min<size_t>(end, n);
    }
    InvalidateRect(e.hwnd, nullptr, FALSE);
    return 0;
}

// The pointers are optional and receive full 32-bit positions; the return value has room for just
// 16 bits of each.
LRESULT GetSel(Edit& e, WPARAM wParam, LPARAM lParam) {
    auto start = static_cast<DWORD>(e.selStart());
    auto end = static_cast<DWORD>(e.selEnd());
    if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
    if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
    return MAKELONG(start, end);
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto edit = std::make_unique<Edit>(Kind::Edit, hwnd);
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (cs && cs->lpszName) edit->text = cs->lpszName;
        edit->caret = edit->anchor = edit->text.size();
        AttachControl(std::move(edit));
        return 0;
    }
    Edit* e = ControlOf<Edit>(hwnd, Kind::Edit);
    if (!e) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_SETTEXT: {
            KeepLetter(*e);
            const auto* text = reinterpret_cast<const char16_t*>(lParam);
            e->text = text ? text : u"";
            e->caret = e->anchor = e->text.size();
            e->scroll = 0;
            Changed(*e);
            return TRUE;
        }
        case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL;
        case WM_CHAR:
            KeepLetter(*e);
            Type(*e, static_cast<char16_t>(wParam));
            return 0;
        case WM_TIMER:
            if (wParam == kLetterTimer) KeepLetter(*e);
            return 0;
        case WM_KEYDOWN: {
            const bool repeat = (lParam & (LPARAM(1) << 30)) != 0;
            if ((lParam & user::kKeypadKeyBit) && wParam >= '0' && wParam <= '9') {
                // A held key types once, as the phone's keys do.
                if (!repeat) KeypadNumber(*e, static_cast<int>(wParam));
                return 0;
            }
            if (wParam == VK_TPOUND && TakesLetters(hwnd)) {
                if (!repeat) SwitchMode(*e);
                return 0;
            }
            // Back takes the letter being typed away with the rest of the
            // selection; every other key keeps it first.
            if (wParam == VK_BACK || wParam == VK_TBACK) {
                BackPress(*e);
                e->tap.Commit();
                KillTimer(hwnd, kLetterTimer);
                return 0;
            }
            KeepLetter(*e);
            switch (wParam) {
                case VK_DELETE: DeleteAfter(*e); break;
                case VK_LEFT:
                    MoveCaret(*e, e->selStart() != e->selEnd() ? e->selStart() : (e->caret ? e->caret - 1 : 0));
                    break;
                case VK_RIGHT: MoveCaret(*e, e->selStart() != e->selEnd() ? e->selEnd() : e->caret + 1); break;
                case VK_HOME: MoveCaret(*e, 0); break;
                case VK_END: MoveCaret(*e, e->text.size()); break;
                default: break;
            }
            return 0;
        }
        case WM_SETFOCUS:
            e->caret = e->anchor = e->text.size();
            OnFocusChange(hwnd, true);
            NotifyCommand(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            KeepLetter(*e);
            OnFocusChange(hwnd, false);
            NotifyCommand(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
            KeepLetter(*e);
            if (GetFocus() != hwnd) SetFocus(hwnd);
            MoveCaret(*e, PositionAt(*e, GET_X_LPARAM(lParam)));
            return 0;
        case EM_SETSEL: KeepLetter(*e); return SetSel(*e, wParam, lParam);
        case EM_GETSEL: return GetSel(*e, wParam, lParam);
        case EM_LIMITTEXT: e->limit = wParam ? wParam : kNoLimit; return 0;
        case EM_SETREADONLY: {
            DWORD style = StyleOf(hwnd);
            SetWindowLongW(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        case WM_PAINT: Paint(*e); return 0;
        default: break;
    }
    LRESULT result = 0;
    if (HandleCommonMessage(*e, message, wParam, lParam, &result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace platform::controls
