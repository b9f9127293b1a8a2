// What the desktop tests share: an X server for the test, scratch folders,
// headless runs to compare with, and where the screen and the keypad's
// buttons are in a window (by the layout the backends share).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend/keypad/keypad.h"
#include "support/desktop_session.h"
#include "support/platform/test_device.h"
#include "support/platform/wait.h"
#include "support/run_program.h"

namespace launcher_test {

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tall enough for the smartphone's screen and keypad at zoom 3.
        if (std::string why = server_.Start(1280, 1700); !why.empty()) GTEST_SKIP() << why << ": no desktop test";
        dir_ = testing_support::MakeTempDir("tintora-desktop");
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path Scratch(const std::string& name) {
        std::filesystem::create_directories(dir_ / name);
        return dir_ / name;
    }
    // The device screen of a headless run of `script`, which ends with
    // "screenshot SHOT".
    testing_support::Image Headless(const std::string& script, const std::vector<std::string>& args = {}) {
        testing_support::ProgramRun run;
        std::string text = script;
        const std::string shot = run.File("shot.png").string();
        text.replace(text.find("SHOT"), 4, shot);
        testing_support::RunResult result = run.Run(text, args);
        EXPECT_EQ(result.status, 0) << result.output;
        return testing_support::ReadPng(shot);
    }

    testing_support::XServer server_;
    std::filesystem::path dir_;
};

// Where the screen and keypad sit in the window as it is now.
inline platform::keypad::Face FaceOf(testing_support::DesktopSession& session, const std::string& profile,
                                     bool keypad = true) {
    platform::DeviceProfile p = *platform::FindProfile(profile);
    platform::keypad::Keypad pad(p);
    auto [width, height] = session.x().Size(session.window());
    return platform::keypad::FitFace(p, keypad ? &pad : nullptr, width, height);
}

// Points the mouse at the middle of a device pixel, or of a keypad button.
inline void PointAtPixel(testing_support::DesktopSession& session, const platform::keypad::Face& face, int x, int y) {
    session.x().MoveTo(session.window(), face.screenX + x * face.zoom + face.zoom / 2,
                       face.screenY + y * face.zoom + face.zoom / 2);
}
inline void PointAtButton(testing_support::DesktopSession& session, const std::string& profile,
                          const platform::keypad::Face& face, int deviceKey) {
    platform::keypad::Keypad pad(*platform::FindProfile(profile));
    for (const platform::keypad::Button& b : pad.buttons()) {
        if (b.deviceKey != deviceKey) continue;
        session.x().MoveTo(session.window(), face.keypadX + (b.x + b.width / 2) * face.zoom,
                           face.keypadY + (b.y + b.height / 2) * face.zoom);
        return;
    }
    ADD_FAILURE() << "no keypad button for key " << deviceKey;
}

}  // namespace launcher_test
