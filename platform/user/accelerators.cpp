// Keyboard accelerator tables.
#include "user/state.h"

using namespace platform::user;

// Keeps accelerator tables in the shared state under generated handles and turns matching key
// messages into WM_COMMAND. The entries are copied on creation, so the caller's array may go away
// afterwards.
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) {
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    State& st = S();
    HACCEL h = reinterpret_cast<HACCEL>((uintptr_t(3) << kHandleRangeShift) + st.nextAccel++ * 8);
    st.accelerators[h] = std::vector<ACCEL>(entries, entries + count);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL table) { return S().accelerators.erase(table) ? TRUE : FALSE; }

int TranslateAcceleratorW(HWND window, HACCEL table, MSG* msg) {
    State& st = S();
    auto it = st.accelerators.find(table);
    if (it == st.accelerators.end() || !msg || !Find(window)) return 0;
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool character = msg->message == WM_CHAR;
    if (!keyDown && !character) return 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    // Entries are tried in table order and the first match wins.
    for (const ACCEL& a : it->second) {
        if (a.fVirt & FVIRTKEY) {
            if (!keyDown || msg->wParam != a.key) continue;
            // Modifiers must match exactly: a Ctrl+S entry does not fire while Shift is held too.
            if (((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FSHIFT) != 0) != shift ||
                ((a.fVirt & FALT) != 0) != alt)
                continue;
        } else {
            if (!character || msg->wParam != a.key) continue;
            // Shift is not compared here, as the character code already reflects it.
            if (((a.fVirt & FALT) != 0) != alt) continue;
        }
        // The high word 1 marks the command as coming from an accelerator. The table is not
        // touched after this, so the handler may destroy it.
        Send(window, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
