// A real X server for desktop tests: Xvfb on a free display, and the few
// Xlib and XTEST calls that find a window, focus it, send it real keys and
// pointer events, read back what it shows and drop a file on it (the XDND
// sequence a file manager sends). The X libraries are loaded at run time;
// only the Xlib header's types are used, so the suite links no X library
// and skips without them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/picture_files.h"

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
    std::string Start(int width = 1024, int height = 768);
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A window manager (openbox) on a display, for what only a managed window
// shows: the frame's close (Alt+F4), where the manager places a window.
class WindowManager {
public:
    WindowManager() = default;
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Empty when it runs, else why it cannot.
    std::string Start(const std::string& display);

private:
    pid_t pid_ = -1;
};

// Runs xdotool with `args` on the display; its exit status (-1 when it could
// not run) and what it printed.
struct ToolResult {
    int status = -1;
    std::string out;
};
ToolResult RunXdotool(const std::string& display, const std::vector<std::string>& args);
bool Installed(const char* program);

// A connection to an X server through libX11 and libXtst.
class XClient {
public:
    XClient();
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // Empty when connected, else what is missing.
    std::string Connect(const std::string& display);
    // Gives the keyboard focus to the window titled `title` (or "NAME -
    // title", a window naming its document, either marked "*" for unsaved
    // changes) once it is shown on the screen,
    // waiting up to timeoutMs; the window, or 0 if none is.
    unsigned long FocusWindow(const char* title, int timeoutMs);
    // FocusWindow, then waits until the window shows more than one colour
    // (the toolkit may replace its first window with another meanwhile,
    // and keys sent to that one are lost); the window, or 0.
    unsigned long WaitUntilShown(const char* title, int timeoutMs);
    // Presses and releases the key `times` times.
    void Press(unsigned long keysym, int times = 1);
    void KeyDown(unsigned long keysym);
    void KeyUp(unsigned long keysym);

    // The pointer, in the window's own pixels.
    void MoveTo(unsigned long window, int x, int y);
    void ButtonDown();
    void ButtonUp();

    std::string Title(unsigned long window);
    // The window's size; {0, 0} when it is gone.
    std::pair<int, int> Size(unsigned long window);
    void Resize(unsigned long window, int width, int height);
    // Where the window's top left corner is on the screen.
    std::pair<int, int> Origin(unsigned long window);
    void Move(unsigned long window, int x, int y);
    // What the window shows now, read from the screen.
    Image Capture(unsigned long window);

    // Drops the file on the window at (x, y) as a file manager does (XDND:
    // enter, position, drop, the file's URI through the selection); empty
    // once the window has said it finished, else what went wrong.
    std::string DropFile(unsigned long window, int x, int y, const std::string& path, int timeoutMs);

private:
    struct Library;
    std::unique_ptr<Library> lib_;
    void* display_ = nullptr;
};

}  // namespace testing_support
