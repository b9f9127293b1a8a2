/*
 * Runs one launcher process on an X display, with its home, settings and runtime folders kept
 * under one scratch folder. Start launches the child, connects the X client and waits for the
 * window; DeviceScreen then sends F12 and reads back the PNG that appears. The methods share pid_,
 * which is positive while a child is still to be reaped: Stop, Wait and Kill each reset it to -1,
 * so a second call among them does nothing.
 */
#include "support/desktop_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "support/platform/wait.h"

namespace testing_support {

namespace fs = std::filesystem;

DesktopSession::DesktopSession(const std::string& display, const fs::path& dir)
    : display_(display), dir_(dir), home_(dir / "home") {
    fs::create_directories(dir_ / "runtime");
    // The XDG rules want the runtime folder to be accessible to its owner only, and libraries may
    // refuse or complain about a wider mode.
    fs::permissions(dir_ / "runtime", fs::perms::owner_all);
    fs::create_directories(dir_ / "user" / ".config");
}

DesktopSession::~DesktopSession() { Kill(); }

std::string DesktopSession::Start(const std::vector<std::string>& args) {
    Launch launch;
    launch.args = {"--home", home_.string()};
    launch.args.insert(launch.args.end(), args.begin(), args.end());
    launch.cwd = dir_;
    // The desktop libraries under SDL (D-Bus, X) keep allocations for the
    // life of the process; under LeakSanitizer they would read as leaks.
    launch.set = {{"DISPLAY", display_},
                  {"HOME", (dir_ / "user").string()},
                  {"XDG_CONFIG_HOME", (dir_ / "user" / ".config").string()},
                  {"XDG_RUNTIME_DIR", (dir_ / "runtime").string()},
                  {"LSAN_OPTIONS", "detect_leaks=0"}};
    // With a Wayland display in the inherited environment, a toolkit could open its window there
    // instead of on the X server under test.
    launch.unset = {"WAYLAND_DISPLAY"};
    pid_ = StartLauncher(launch, dir_ / "out");
    // A failure from here on leaves pid_ set, so the child keeps running until Stop, Kill or the
    // destructor ends it.
    if (std::string why = x_.Connect(display_); !why.empty()) return why;
    window_ = x_.WaitUntilShown("Tintora", 20000);
    if (window_) return "";
    return "no window titled Tintora showed the screen: " + ReadFile(dir_ / "out" / "stderr");
}

Outcome DesktopSession::Stop() {
    if (pid_ <= 0) return {};
    kill(pid_, SIGTERM);
    Outcome o = FinishLauncher(pid_, dir_ / "out", 20000);
    pid_ = -1;
    return o;
}

Outcome DesktopSession::Wait() {
    if (pid_ <= 0) return {};
    Outcome o = FinishLauncher(pid_, dir_ / "out", 20000);
    pid_ = -1;
    return o;
}

void DesktopSession::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Reaps the killed child so that it does not stay behind as a zombie; SIGKILL cannot be
    // caught, so no time limit is set.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::vector<fs::path> DesktopSession::Screenshots() const {
    std::vector<fs::path> files;
    std::error_code ec;
    // The error code form makes a missing pictures folder, as before the first screenshot, give an
    // empty list instead of an exception.
    for (fs::directory_iterator it(picturesFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        // Not the part-written file a screenshot is made in.
        if (it->path().extension() == ".png") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

Image DesktopSession::DeviceScreen() {
    auto count = [&] { return int(Screenshots().size()); };
    // One more file than those already counted: with two screenshots known, wanted is 3.
    const int wanted = ++screenshots_;
    // A key pressed while the window is still taking the focus may be lost:
    // press again until the file appears.
    for (int attempt = 0; attempt < 10 && count() < wanted; ++attempt) {
        x_.FocusWindow("Tintora", 1000);
        x_.Press(0xFFC9);  // F12
        WaitUntil([&] { return count() >= wanted; }, std::chrono::milliseconds(2000));
    }
    if (count() < wanted) return {};
    // Repeated presses can leave more than one new file. Counting them all keeps the next call
    // from taking one of these for its own: if 4 exist, it waits for a fifth.
    screenshots_ = count();
    std::vector<fs::path> files = Screenshots();
    // Screenshots sorts by name, so the files are ordered again by write time to put the newest
    // last.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return fs::last_write_time(a) < fs::last_write_time(b); });
    return ReadPng(files.back());
}

}  // namespace testing_support
