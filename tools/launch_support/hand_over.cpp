#include "tools/launch_support/hand_over.h"

#include "app/main_window.h"

bool HandOverPath(const std::u16string& devicePath) {
    HWND running = FindWindowW(kMainWindowClass, nullptr);
    if (!running) return false;
    // The lowest bit also brings the window's owned windows forward.
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(running) | 1));
    SendMessageW(running, WM_COMMAND, kOpenPathCommand, reinterpret_cast<LPARAM>(devicePath.c_str()));
    return true;
}
