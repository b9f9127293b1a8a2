// One run of the launcher's desktop window in an X server, for the desktop
// tests: start it, find its window, read the device screen it holds (F12
// saves it into the pictures folder of the run's own HOME) and what the
// window shows, and stop it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/desktop.h"
#include "support/launcher_process.h"
#include "support/picture_files.h"

namespace testing_support {

class DesktopSession {
public:
    // A scratch folder with its own HOME, settings and runtime folder.
    DesktopSession(const std::string& display, const std::filesystem::path& dir);
    ~DesktopSession();

    // Starts `tintora --home HOME ARGS` and waits until its window shows the
    // device screen; empty on success, else what went wrong.
    std::string Start(const std::vector<std::string>& args);
    // Ends the program as a closing window does; its outcome.
    Outcome Stop();
    // Waits for the program to end of itself; its outcome.
    Outcome Wait();
    void Kill();

    XClient& x() { return x_; }
    unsigned long window() const { return window_; }
    const std::filesystem::path& dir() const { return dir_; }
    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path picturesFolder() const { return dir_ / "user" / "Pictures"; }
    pid_t pid() const { return pid_; }

    // The screenshots saved so far, by name.
    std::vector<std::filesystem::path> Screenshots() const;
    // The device screen as the program holds it: F12, then the new PNG.
    Image DeviceScreen();

private:
    std::string display_;
    std::filesystem::path dir_;
    std::filesystem::path home_;
    XClient x_;
    unsigned long window_ = 0;
    pid_t pid_ = -1;
    int screenshots_ = 0;
};

}  // namespace testing_support
