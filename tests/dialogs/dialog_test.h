// A device with the program's resources, and a way to look at a modal
// dialog while it waits: a script's "dump NAME" line runs the check
// registered under NAME.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "app/globals.h"
#include "platform/windows.h"
#include "resources/module.h"
#include "support/offscreen_surface.h"
#include "support/platform/test_device.h"

class DialogTest : public ::testing::Test {
protected:
    explicit DialogTest(const std::string& profile = "smartphone") : device_(profile) {
        g_instance = platform::RegisterModule(tintora::kModule);
        device_.device().SetAutomationHandler([this](std::string_view command, std::string_view argument) {
            if (command == "dump") {
                auto check = checks_.find(std::string(argument));
                if (check == checks_.end()) return std::string("no check ") + std::string(argument);
                check->second();
            }
            return std::string();
        });
    }

    // Runs while the dialog waits, at the line "dump NAME".
    void OnDump(const std::string& name, std::function<void()> check) { checks_[name] = std::move(check); }
    void Script(const std::string& text) { device_.input().AddScript(text, "dialog-test"); }
    platform::HeadlessBackend& input() { return device_.input(); }
    platform::Device& device() { return device_.device(); }

    void TearDown() override { EXPECT_EQ(device_.input().error(), ""); }

    // The choosers end by making the Pen current again, so the editor's
    // toolbox needs the Selection and Pen items; a chooser test starts with
    // Selection so that the change shows.
    static void PrepareToolboxForChooser() {
        if (g_editor.toolbox.itemCount == 0) {
            g_editor.toolbox.AddItem(0, nullptr, nullptr, 0);
            g_editor.toolbox.AddItem(1, nullptr, nullptr, 0);
        }
        g_editor.toolbox.SelectType(0);
    }

    // The centre of a client rectangle of the active dialog, on the screen,
    // where a tap lands on it.
    static POINT ScreenCentre(const RECT& clientRect) {
        POINT p = {(clientRect.left + clientRect.right) / 2, (clientRect.top + clientRect.bottom) / 2};
        ClientToScreen(GetActiveWindow(), &p);
        return p;
    }

private:
    testing_support::TestDevice device_;
    std::map<std::string, std::function<void()>> checks_;
};

// What a dialog draws is checked on a surface of its own.
using testing_support::OffscreenSurface;
