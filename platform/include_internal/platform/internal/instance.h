// The single-instance hand-over between two processes of the same home.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace platform::instance {

// First copy: take the home's lock and listen on the per-user socket of the
// device's home, so a later copy can find this one's windows. False when
// another copy holds the home or already listens (the caller then hands
// over instead).
bool StartListening();
void StopListening();

// A copy that found the home held by another but could not hand over to it
// within the deadline (it is stopped, or busy in a long open): this copy
// then opened no window, and its caller says so and fails.
bool HandOverFailed();

// Second copy: ask the running copy.
bool RemoteHasWindow(std::u16string_view className);
bool RemoteActivate(std::u16string_view className);
// Delivers WM_COMMAND with wParam and a text as lParam to the running copy's
// top-level window of the class, and waits until it has been handled.
std::optional<LRESULT> RemoteSendText(std::u16string_view className, UINT message, WPARAM wParam,
                                      std::u16string_view text);

// The socket of the current device's home, in a folder that only this user
// may enter (made when missing); nullopt with the reason when that folder
// belongs to someone else or is open to others.
std::optional<std::filesystem::path> SocketPath(std::string* reason = nullptr);

}  // namespace platform::instance
