// Between the dialog manager and the rest of the platform, automation and
// tests: what message boxes and beeps were shown, and the registration of
// the control window classes.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform::controls {

// One message box, in the order shown. `result` is 0 while it is open.
struct MessageBoxRecord {
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
    int result = 0;
};

std::vector<MessageBoxRecord> MessageBoxHistory();
// The types passed to MessageBeep, in order.
std::vector<UINT> BeepHistory();
void ClearDialogHistory();

// Registers "static", "edit", "button", "listbox", "msctls_updown32",
// "SysListView32" and the dialog class for the current device when they are
// not registered yet. The dialog and message-box calls do it themselves; a
// caller that creates a control with CreateWindowExW outside a dialog calls
// this first (the window manager may call it for an unknown class name).
void EnsureControlClasses();

}  // namespace platform::controls
