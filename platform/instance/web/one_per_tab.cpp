// In a browser tab the single-instance rule is one program per tab: tabs
// share no socket, so no other copy is ever found, and the tab's own copy is
// found by the window search itself.
#include "platform/internal/instance.h"

namespace platform::instance {

bool StartListening() { return true; }
void StopListening() {}
bool HandOverFailed() { return false; }

bool RemoteHasWindow(std::u16string_view) { return false; }
bool RemoteActivate(std::u16string_view) { return false; }
std::optional<LRESULT> RemoteSendText(std::u16string_view, UINT, WPARAM, std::u16string_view) { return std::nullopt; }

std::optional<std::filesystem::path> SocketPath(std::string* reason) {
    if (reason) *reason = "a browser tab has no per-user socket";
    return std::nullopt;
}

}  // namespace platform::instance
