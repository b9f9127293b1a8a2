// Between the window manager and the other platform modules (instance
// hand-over, backends, automation, dialogs and message boxes).
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "platform/user.h"

namespace platform::user {

// A top-level window of this process with the class; NULL when none.
HWND FindLocalWindow(std::u16string_view className);

// Set in the lParam of WM_KEYDOWN and WM_KEYUP when the key is a button of
// the phone's keypad rather than a desktop key standing in for it; a bit the
// key messages leave unused otherwise.
inline constexpr LPARAM kKeypadKeyBit = LPARAM(1) << 25;

// Turns one backend event into messages (soft keys, menus, the focused
// window, the window under the stylus).
void DeliverInput(const InputEvent& event);

// Runs the message loop until the queue is empty and nothing needs painting.
void RunUntilIdle();

// Clears every visible top-level window's backing, has each window paint
// itself whole (invalidated with erasing) and composes the screen from that.
ScreenImage RepaintScreenFromNothing();

// The keys that pick the item whose text (without its '&' marks) is `text`
// on the innermost level of the open popup menu: its number key, or past the
// ninth item Down to it and Enter. Empty when no menu is open or it has no
// such item. Scripts reach menu items by their texts through it, so a script
// follows a reordered menu.
std::vector<int> MenuItemKeys(std::u16string_view text);

// A soft-key bar made from buttons rather than a resource (message boxes).
// A key with a popup menu opens it; one without posts WM_COMMAND(command) to
// the owner. The bar owns neither the popups nor the owner.
struct SoftKey {
    int command = 0;
    std::u16string text;
    HMENU popup = nullptr;
};
HWND CreateSoftKeyBar(HWND owner, std::span<const SoftKey> keys);

// The top-level windows of another copy of the program, by class, as the
// single-instance hand-over reaches them. Until a provider is set no other
// copy's window is found.
struct RemoteWindows {
    std::function<bool(std::u16string_view className)> hasWindow;
    std::function<bool(std::u16string_view className)> activate;
    // WM_COMMAND with wParam and a text as lParam, delivered and handled.
    std::function<std::optional<LRESULT>(std::u16string_view className, UINT message, WPARAM wParam,
                                         std::u16string_view text)>
        sendText;
};
// For the current device.
void SetRemoteWindows(RemoteWindows remote);

}  // namespace platform::user
