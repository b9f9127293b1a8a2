// A device with a logging window class: every window made through Make()
// records "name:MESSAGE" for the messages the tests follow, and a test can
// hook a window's messages to answer them itself.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/internal/windowing.h"
#include "platform/shell.h"
#include "platform/user.h"
#include "support/platform/test_device.h"

namespace user_test {

using Hook = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

class UserFixture : public ::testing::Test {
public:
    static std::vector<std::string>& Log();
    static std::map<HWND, Hook>& Hooks();
    static std::map<HWND, std::string>& Names();

protected:
    UserFixture();
    ~UserFixture() override;

    // A window of the logging class; top-level windows default to the work area.
    HWND Make(const std::string& name, DWORD style = WS_VISIBLE, HWND parent = nullptr, RECT rect = {});
    void On(HWND window, Hook hook) { Hooks()[window] = std::move(hook); }

    // The log entries whose message is one of `messages` ("PAINT", "USER+1", ...).
    std::vector<std::string> Logged(const std::vector<std::string>& messages) const;
    void ClearLog() { Log().clear(); }

    void Pump() { platform::user::RunUntilIdle(); }
    void Key(int key, bool down = true, char16_t ch = 0, bool repeat = false, bool ctrl = false);
    void Press(int key, char16_t ch = 0) {
        Key(key, true, ch);
        Key(key, false);
    }
    void Stylus(platform::InputEvent::Kind kind, int x, int y);

    testing_support::TestDevice device_;
};

std::string MessageName(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace user_test
