// Between the window manager and the other platform modules (instance
// hand-over, backends, automation).
#pragma once

#include <string>
#include <string_view>

#include "platform/device.h"
#include "platform/user.h"

namespace platform::user {

// A top-level window of this process with the class; NULL when none.
HWND FindLocalWindow(std::u16string_view className);

// Turns one backend event into messages (soft keys, menus, the focused
// window, the window under the stylus).
void DeliverInput(const InputEvent& event);

// Runs the message loop until the queue is empty and nothing needs painting.
void RunUntilIdle();

}  // namespace platform::user
