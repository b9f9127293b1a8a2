// What the control classes and the dialog manager share: the per-window
// state of each control, notifications to the parent, drawing helpers, and
// the links between spinners, their buddies and dialogs.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/commctrl.h"
#include "platform/user.h"

namespace platform::controls {

enum class Kind { Static, Edit, Button, ListBox, UpDown, ListView };

// The state behind one control window, made at WM_CREATE and dropped at
// WM_DESTROY (or when the device shuts down).
struct Control {
    Control(Kind kind, HWND hwnd) : kind(kind), hwnd(hwnd) {}
    virtual ~Control() = default;
    Kind kind;
    HWND hwnd;
    HFONT font = nullptr;  // NULL: the stock system font
    std::u16string text;
};

Control* FindControl(HWND hwnd);
Control& AttachControl(std::unique_ptr<Control> control);
void DetachControl(HWND hwnd);
std::vector<Control*> ControlsOfKind(Kind kind);
void DropAllControls();

template <class T>
T* ControlOf(HWND hwnd, Kind kind) {
    Control* c = FindControl(hwnd);
    return c && c->kind == kind ? static_cast<T*>(c) : nullptr;
}

// Messages every control answers the same way (font, text); returns true
// when it handled `message`.
bool HandleCommonMessage(Control& c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

DWORD StyleOf(HWND hwnd);
bool HasFocus(HWND hwnd);
HFONT FontOf(const Control& c);
int ControlId(HWND hwnd);
void NotifyCommand(HWND control, WORD code);
LRESULT NotifyParent(HWND control, NMHDR& header, int code);

// Drawing.
int FontHeight(HDC hdc);
int TextWidth(HDC hdc, std::u16string_view text);
void FillSolid(HDC hdc, const RECT& rect, COLORREF color);
void FrameSolid(HDC hdc, const RECT& rect, COLORREF color, int thickness);
// The control's border: thin when idle, thick in the highlight colour when
// it has the focus (as the phone marks the focused field).
void DrawControlFrame(HDC hdc, const RECT& rect, bool focused, bool enabled);
void DrawTriangle(HDC hdc, const RECT& box, int direction, COLORREF color);  // VK_LEFT/RIGHT/UP/DOWN

// The links between the pieces.
bool IsFocusableControl(HWND hwnd);
// A control that gains or loses the focus: its focus marks, and its
// spinner's, are drawn again, and a control that gains it is scrolled into
// view when its dialog scrolls.
void OnFocusChange(HWND control, bool gained);
HWND SpinnerOf(HWND buddy);  // the spinner whose buddy this is, or NULL
void SpinnerStep(HWND spinner, int delta);
void ListBoxStep(HWND listBox, int delta, bool wrap);
// Reads a decimal number the way GetDlgItemInt does: spaces around it, a
// sign when signed; anything else fails.
bool ParseNumber(std::u16string_view text, bool isSigned, long long* value);

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DialogProcOfClass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr char16_t kDialogClass[] = u"Dialog";

}  // namespace platform::controls
