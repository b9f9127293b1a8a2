// The dialog manager's record of each dialog window: its procedure, font and
// dialog units, its controls in template order, and how it ended.
#pragma once

#include <vector>

#include "platform/user.h"

namespace platform::controls {

struct DialogUnits {
    int baseX = 0;
    int baseY = 0;
};

struct DialogState {
    HWND hwnd = nullptr;
    DLGPROC proc = nullptr;
    HFONT font = nullptr;
    DialogUnits units;
    std::vector<HWND> items;  // template order
    HWND lastFocus = nullptr;
    bool ended = false;
    INT_PTR result = 0;
};

DialogState* FindDialogState(HWND hwnd);

// The units of a font: its average character width and its height.
DialogUnits UnitsOfFont(HFONT font);
DialogUnits SystemUnits();

// The dialog's child windows in template order (children made later last).
std::vector<HWND> DialogChildren(HWND dialog);
std::vector<HWND> FocusableChildren(HWND dialog);
bool IsInside(HWND dialog, HWND window);  // the dialog itself or a descendant

// Scrolling dialogs (WS_VSCROLL): the range follows the controls and the
// client area; a control that gets the focus is brought into view, and a
// WM_VSCROLL request from the bar scrolls a line or a page.
void UpdateScrollRange(DialogState& st);
void ScrollIntoView(HWND control);
void ScrollByBar(HWND dialog, int request);

}  // namespace platform::controls
