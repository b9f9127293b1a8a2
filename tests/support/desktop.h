// A real X server for desktop tests: Xvfb on a free display, and the few
// Xlib and XTEST calls that find a window, focus it and send it real keys.
// The X libraries are loaded at run time, so the suite needs no X headers.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace testing_support {

// Xvfb on a display nobody uses (it picks the number itself); stopped with
// the object, and never outliving the test process.
class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Empty when it runs, else why it cannot (the test then skips or fails).
    std::string Start();
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A connection to an X server through libX11 and libXtst.
class XClient {
public:
    XClient();
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // Empty when connected, else what is missing.
    std::string Connect(const std::string& display);
    // Gives the keyboard focus to the window titled `title` once it is shown
    // on the screen, waiting up to timeoutMs; the window, or 0 if none is.
    unsigned long FocusWindow(const char* title, int timeoutMs);
    // Presses and releases the key `times` times.
    void Press(unsigned long keysym, int times = 1);

private:
    struct Library;
    std::unique_ptr<Library> lib_;
    void* display_ = nullptr;
};

}  // namespace testing_support
