/*
 * Covers starting other programs through ShellExecuteEx and CreateProcessW. In a headless run a
 * start is only recorded, and the first test reads that record. The RealLaunch tests switch real
 * launching on and point $BROWSER at a small script that writes its arguments to a file, which
 * Arguments then waits for and reads. The environment variable belongs to the whole process, so
 * the fixture saves and restores it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/kernel.h"
#include "platform/shell.h"
#include "support/platform/test_device.h"
#include "support/platform/wait.h"

namespace {

namespace fs = std::filesystem;

bool OpenInBrowser(LPCWSTR parameters) {
    SHELLEXECUTEINFO info = {};
    info.cbSize = sizeof(info);
    info.lpFile = u"\\Windows\\iexplore.exe";
    info.lpParameters = parameters;
    return ShellExecuteEx(&info) != FALSE;
}

// Takes the command line by value because CreateProcessW wants a writable buffer, which a literal
// is not.
bool StartHelpViewer(std::u16string commandLine) {
    PROCESS_INFORMATION info = {};
    return CreateProcessW(u"peghelp.exe", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                          &info) != FALSE;
}

TEST(Launching, HeadlessRunsRecordEveryStart) {
    testing_support::TestDevice device;
    EXPECT_TRUE(OpenInBrowser(u"\\Program Files\\Tintora\\Tintora.htm#main"));
    EXPECT_TRUE(StartHelpViewer(u"file:Tintora.htm#about"));
    std::u16string line = u"\"\\Windows\\pword.exe\" -n";
    // Without an application name the program comes from the start of the command line. The record
    // shows it without its quotes.
    EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(device.device().launches(),
              (std::vector<std::u16string>{u"\\Windows\\iexplore.exe \\Program Files\\Tintora\\Tintora.htm#main",
                                           u"peghelp.exe file:Tintora.htm#about", u"\\Windows\\pword.exe -n"}));
}

// A desktop run opens the page in $BROWSER, as one argument and without a
// shell, whatever characters the page's name holds.
class RealLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = std::make_unique<testing_support::TestDevice>();
        device_->device().SetLaunchForReal(true);
        out_ = device_->home() / "browser-args";
        script_ = device_->home() / "browser.sh";
        // The script writes one argument per line to a .tmp file and then renames it, so out_
        // appears only when it is complete and a waiting reader never sees half of it.
        std::ofstream(script_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << out_.string()
                               << ".tmp\"\nmv \"" << out_.string() << ".tmp\" \"" << out_.string() << "\"\n";
        fs::permissions(script_, fs::perms::owner_all);
        const char* old = std::getenv("BROWSER");
        if (old) saved_ = old;
        setenv("BROWSER", script_.c_str(), 1);
    }
    void TearDown() override {
        if (saved_) {
            setenv("BROWSER", saved_->c_str(), 1);
        } else {
            unsetenv("BROWSER");
        }
        device_.reset();
    }
    std::string Arguments() {
        // The browser runs on its own, so its output has to be waited for. The file is removed
        // after reading; otherwise the next call in the same test would find the old arguments at
        // once.
        testing_support::WaitUntil([&] { return fs::exists(out_); });
        std::ifstream in(out_);
        std::stringstream s;
        s << in.rdbuf();
        fs::remove(out_);
        return s.str();
    }
    std::unique_ptr<testing_support::TestDevice> device_;
    fs::path out_, script_;
    // Empty when BROWSER was not set at all, in which case TearDown unsets it instead of leaving
    // an empty value.
    std::optional<std::string> saved_;
};

TEST_F(RealLaunch, DevicePagesOpenAsFileUrlsWithTheirAnchor) {
    // A shell would split this name at the space and the semicolon and run the touch command. In
    // the expected URL they are escaped as %20 and %3B, $ as %24 and the brackets as %28 and %29,
    // while the # before the anchor stays as it is.
    HANDLE file =
        CreateFileW(u"\\Windows\\a b;$(touch pwned).htm", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    ASSERT_TRUE(OpenInBrowser(u"\\Windows\\a b;$(touch pwned).htm#main"));
    std::string host = (device_->home() / "device" / "Windows").string();
    EXPECT_EQ(Arguments(), "file://" + host + "/a%20b%3B%24%28touch%20pwned%29.htm#main\n");
    // Looks in the current directory and in the device's home, two places where a touch run by a
    // shell could have left its file.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(device_->home() / "pwned"));

    // The help viewer's file name is looked for beside the program and in \Windows.
    ASSERT_TRUE(StartHelpViewer(u"file:a b;$(touch pwned).htm#about"));
    EXPECT_EQ(Arguments(), "file://" + host + "/a%20b%3B%24%28touch%20pwned%29.htm#about\n");

    // A web address is handed over unchanged, with its query and anchor.
    ASSERT_TRUE(OpenInBrowser(u"https://example.com/page?x=1#top"));
    EXPECT_EQ(Arguments(), "https://example.com/page?x=1#top\n");
}

TEST_F(RealLaunch, WhatCannotBeShownIsAFailure) {
    EXPECT_FALSE(OpenInBrowser(u"\\Windows\\missing.htm#main"));
    EXPECT_FALSE(OpenInBrowser(u"https://example.com/with space"));
    // A name that climbs out of its folder is refused.
    EXPECT_FALSE(StartHelpViewer(u"file:..\\x.htm#a"));
    // From here on the page exists and the browser does not, so the failure below comes from the
    // browser. TearDown still restores the value saved in SetUp.
    setenv("BROWSER", (device_->home() / "no-such-browser").c_str(), 1);
    HANDLE file = CreateFileW(u"\\Windows\\help.htm", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
    EXPECT_FALSE(OpenInBrowser(u"\\Windows\\help.htm#main"));
    // Every request is still recorded.
    EXPECT_EQ(device_->device().launches().size(), 4u);
}

}  // namespace
