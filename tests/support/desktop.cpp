/*
 * Lets tests work a program on a real X display: it starts Xvfb and openbox as child processes and
 * acts on the program's windows over an X connection of its own. Start the XServer first, then the
 * WindowManager on its display, and call XClient::Connect before the other XClient methods, which
 * use the loaded library and the open display. Starting, connecting and dropping return an empty
 * string on success and otherwise the reason as text. X errors arrive late and through one
 * process-wide flag, so a call that needs to know clears the flag, makes a round trip and then
 * reads it.
 */
#include "support/desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// Xlib offers these as macros as well; here they are the library's functions.
#undef DefaultRootWindow
#undef ConnectionNumber
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <type_traits>
#include <vector>

#include "support/platform/wait.h"

namespace testing_support {

namespace {

// How long a look for the window may take before it is looked up again by
// name (the toolkit may have replaced it).
constexpr int kFocusPatienceMs = 1000;
// The pause after each key pressed, so the program's event loop takes the
// keys one by one as a person's come.
constexpr auto kKeyInterval = std::chrono::milliseconds(20);

// Set by the error handler: X reports errors after the fact, so a call is
// checked by syncing and looking here.
bool g_xError = false;

// Xlib's default handler ends the process on an error. This one only notes it, so a window that
// vanishes between two calls does not end the test run.
int RecordError(Display*, XErrorEvent*) {
    g_xError = true;
    return 0;
}

}  // namespace

// Looks in three fixed directories and not in PATH, so a program installed elsewhere counts as
// missing.
bool Installed(const char* program) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
    return false;
}

namespace {

// "Tintora", "Image.bmp - Tintora", and either begun with the mark of
// unsaved changes, "*".
bool NamesTitle(const char* name, const char* title) {
    if (name[0] == '*') ++name;
    if (std::strcmp(name, title) == 0) return true;
    std::string suffix = std::string(" - ") + title;
    size_t length = std::strlen(name);
    // Something must stand before the suffix. "*Image.bmp - Tintora" loses its star, leaving 19
    // characters; the suffix has 10, so the comparison starts at offset 9.
    return length > suffix.size() && suffix == name + (length - suffix.size());
}

// Percent-encodes a path into a file URI, as file managers put it in a drop.
std::string FileUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // The bytes are taken as unsigned so that c >> 4 stays within 0 to 15 for bytes above 127. A
    // space becomes %20, and the UTF-8 bytes C3 A9 become %C3%A9.
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("/-._~", c)) {
            uri += char(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

}  // namespace

// Holds the two libraries and pointers to their functions, so the tests build without linking X
// and a machine without it gets a message instead of a program that cannot start.
struct XClient::Library {
    void* x11 = nullptr;
    void* xtst = nullptr;
// decltype takes the type from the header's declaration without using the function, so no link to
// the library arises.
#define TINTORA_X_FUNCTION(name) decltype(&::X##name) name = nullptr
    TINTORA_X_FUNCTION(OpenDisplay);
    TINTORA_X_FUNCTION(CloseDisplay);
    TINTORA_X_FUNCTION(DefaultRootWindow);
    TINTORA_X_FUNCTION(QueryTree);
    TINTORA_X_FUNCTION(FetchName);
    TINTORA_X_FUNCTION(Free);
    TINTORA_X_FUNCTION(KeysymToKeycode);
    TINTORA_X_FUNCTION(SetInputFocus);
    TINTORA_X_FUNCTION(Sync);
    TINTORA_X_FUNCTION(SetErrorHandler);
    TINTORA_X_FUNCTION(TranslateCoordinates);
    TINTORA_X_FUNCTION(GetGeometry);
    TINTORA_X_FUNCTION(ResizeWindow);
    TINTORA_X_FUNCTION(MoveWindow);
    TINTORA_X_FUNCTION(GetImage);
    // Xlib.h does not declare these two, so their types are written out.
    unsigned long (*GetPixel)(XImage*, int, int) = nullptr;
    int (*DestroyImage)(XImage*) = nullptr;
    TINTORA_X_FUNCTION(InternAtom);
    TINTORA_X_FUNCTION(CreateSimpleWindow);
    TINTORA_X_FUNCTION(DestroyWindow);
    TINTORA_X_FUNCTION(SetSelectionOwner);
    TINTORA_X_FUNCTION(SendEvent);
    TINTORA_X_FUNCTION(ChangeProperty);
    TINTORA_X_FUNCTION(Pending);
    TINTORA_X_FUNCTION(NextEvent);
    TINTORA_X_FUNCTION(ConnectionNumber);
#undef TINTORA_X_FUNCTION
    int (*FakeKeyEvent)(Display*, unsigned, int, unsigned long) = nullptr;
    int (*FakeMotionEvent)(Display*, int, int, int, unsigned long) = nullptr;
    int (*FakeButtonEvent)(Display*, unsigned, int, unsigned long) = nullptr;

    // Both handles are stored before either is checked, so the destructor can close whichever one
    // opened.
    std::string Load() {
        x11 = dlopen("libX11.so.6", RTLD_NOW);
        xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11) return "libX11.so.6 is not installed";
        if (!xtst) return "libXtst.so.6 is not installed (Debian package libxtst6)";
        bool all = true;
        // Looks up one symbol and casts it to the type of the pointer it fills. One missing name
        // turns `all` false for good, while the rest are still looked up.
        auto get = [&](void* lib, const char* name, auto& fn) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            all = all && fn != nullptr;
        };
#define TINTORA_X_LOAD(name) get(x11, "X" #name, name)
        TINTORA_X_LOAD(OpenDisplay);
        TINTORA_X_LOAD(CloseDisplay);
        TINTORA_X_LOAD(DefaultRootWindow);
        TINTORA_X_LOAD(QueryTree);
        TINTORA_X_LOAD(FetchName);
        TINTORA_X_LOAD(Free);
        TINTORA_X_LOAD(KeysymToKeycode);
        TINTORA_X_LOAD(SetInputFocus);
        TINTORA_X_LOAD(Sync);
        TINTORA_X_LOAD(SetErrorHandler);
        TINTORA_X_LOAD(TranslateCoordinates);
        TINTORA_X_LOAD(GetGeometry);
        TINTORA_X_LOAD(ResizeWindow);
        TINTORA_X_LOAD(MoveWindow);
        TINTORA_X_LOAD(GetImage);
        TINTORA_X_LOAD(GetPixel);
        TINTORA_X_LOAD(DestroyImage);
        TINTORA_X_LOAD(InternAtom);
        TINTORA_X_LOAD(CreateSimpleWindow);
        TINTORA_X_LOAD(DestroyWindow);
        TINTORA_X_LOAD(SetSelectionOwner);
        TINTORA_X_LOAD(SendEvent);
        TINTORA_X_LOAD(ChangeProperty);
        TINTORA_X_LOAD(Pending);
        TINTORA_X_LOAD(NextEvent);
        TINTORA_X_LOAD(ConnectionNumber);
#undef TINTORA_X_LOAD
        get(xtst, "XTestFakeKeyEvent", FakeKeyEvent);
        get(xtst, "XTestFakeMotionEvent", FakeMotionEvent);
        get(xtst, "XTestFakeButtonEvent", FakeButtonEvent);
        return all ? "" : "the X libraries lack functions this test needs";
    }

    // Every window titled `title` under `under`, outermost first.
    void FindNamed(Display* display, Window under, const char* title, std::vector<Window>& found) {
        char* name = nullptr;
        if (FetchName(display, under, &name) && name) {
            if (NamesTitle(name, title)) found.push_back(under);
            Free(name);
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // A window can be destroyed during the walk. The query then fails and only this branch is
        // left out.
        if (!QueryTree(display, under, &root, &parent, &children, &count)) return;
        for (unsigned i = 0; i < count; ++i) FindNamed(display, children[i], title, found);
        if (children) Free(children);
    }

    // libXtst uses libX11, so it is closed first.
    ~Library() {
        if (xtst) dlclose(xtst);
        if (x11) dlclose(x11);
    }
};

XServer::~XServer() {
    // After a failed fork the pid is -1, and kill would then signal every process it may reach.
    // waitpid keeps the ended server from staying as a zombie.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

// The server picks a free display number itself and writes it to the pipe, so tests running side
// by side do not clash. A size of 800 and 600 gives the screen "800x600x24".
std::string XServer::Start(int width, int height) {
    if (!Installed("Xvfb")) return "Xvfb is not installed (Debian package xvfb)";
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that died
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        // The write end stays open across exec because pipe sets no close-on-exec flag. -noreset
        // keeps the server from resetting when its last client leaves.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        // Reached only if exec fails. _exit skips the exit handlers and buffered output that the
        // child copied from the test.
        _exit(127);
    }
    // Unless the parent closes its copy, the read below would never see the end of the pipe after
    // the server died.
    close(fds[1]);
    std::string number;
    // The number is read byte by byte up to the newline, with at most 10 seconds of waiting for
    // each byte: "99" and a newline give the display ":99".
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // Covers a failed fork, a failed exec and a server that stayed silent, as each of them leaves
    // no digits.
    if (number.empty()) return "Xvfb did not start";
    display_ = ":" + number;
    return "";
}

WindowManager::~WindowManager() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string WindowManager::Start(const std::string& display) {
    if (!Installed("openbox")) return "openbox is not installed (Debian package openbox)";
    // xdotool is needed here already, as the probe that tells when openbox has taken over the
    // screen.
    if (!Installed("xdotool")) return "xdotool is not installed (Debian package xdotool)";
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // Set in the child only, so the test's own environment keeps its display.
        setenv("DISPLAY", display.c_str(), 1);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Once it manages the screen, it says which window is active (none yet)
    // instead of the X server's own answer that no manager supports that.
    bool managing = WaitUntil(
        [&] { return RunXdotool(display, {"getactivewindow"}).out.find("not to support") == std::string::npos; });
    return managing ? "" : "openbox did not start";
}

// Runs xdotool to its end and collects its standard output and error together. The status keeps
// its initial value if there was no pipe or the tool did not exit normally, and is 127 if it could
// not be started.
ToolResult RunXdotool(const std::string& display, const std::vector<std::string>& args) {
    ToolResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        setenv("DISPLAY", display.c_str(), 1);
        // execvp wants a null-terminated array of non-const pointers. They point into `args`,
        // which the forked child has its own copy of.
        std::vector<char*> argv = {const_cast<char*>("xdotool")};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp("xdotool", argv.data());
        _exit(127);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    char chunk[256];
    // Output is read before waiting for the exit, since a tool that filled the pipe would
    // otherwise block forever. Reading stops at the end of the pipe, on an error or after 10
    // seconds of silence.
    for (ssize_t n; poll(&p, 1, 10000) == 1 && (n = read(fds[0], chunk, sizeof chunk)) > 0;)
        result.out.append(chunk, size_t(n));
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

// Defined here rather than in the header, because lib_ needs the complete Library type to be
// destroyed.
XClient::XClient() = default;

XClient::~XClient() {
    // The connection must close while the library is still loaded; lib_ is released only after
    // this body.
    if (display_) lib_->CloseDisplay(static_cast<Display*>(display_));
}

std::string XClient::Connect(const std::string& display) {
    // A repeated Connect closes the old connection with the library that opened it, before lib_ is
    // replaced.
    if (display_) lib_->CloseDisplay(static_cast<Display*>(display_));
    // Cleared so that a failure below leaves the client unconnected instead of holding a closed
    // display.
    display_ = nullptr;
    lib_ = std::make_unique<Library>();
    if (std::string missing = lib_->Load(); !missing.empty()) return missing;
    display_ = lib_->OpenDisplay(display.c_str());
    if (!display_) return "cannot connect to " + display;
    // The handler counts for the whole process, not just for this connection.
    lib_->SetErrorHandler(RecordError);
    return "";
}

unsigned long XClient::FocusWindow(const char* title, int timeoutMs) {
    Display* d = static_cast<Display*>(display_);
    // A window found by name may not be shown yet, or may be one the toolkit
    // made and left unmapped; focus whichever one takes it.
    unsigned long focused = 0;
    WaitUntil(
        [&] {
            std::vector<Window> windows;
            lib_->FindNamed(d, lib_->DefaultRootWindow(d), title, windows);
            for (Window w : windows) {
                g_xError = false;
                lib_->SetInputFocus(d, w, RevertToParent, CurrentTime);
                // SetInputFocus only queues a request. The round trip brings back the error that a
                // window not yet viewable causes, so the flag can be read on the next line.
                lib_->Sync(d, False);
                if (!g_xError) focused = w;
                if (focused) return true;
            }
            return false;
        },
        std::chrono::milliseconds(timeoutMs));
    // Still 0 if no window took the focus in time.
    return focused;
}

unsigned long XClient::WaitUntilShown(const char* title, int timeoutMs) {
    unsigned long window = 0;
    const bool shown = WaitUntil(
        [&] {
            // A size of 0 means the window is gone, so it is looked up by name again. A window
            // that still exists is kept and not focused anew.
            if (!window || Size(window).first == 0) window = FocusWindow(title, kFocusPatienceMs);
            if (!window) return false;
            const Image image = Capture(window);
            // A window of a single colour counts as not drawn yet; the first differing pixel
            // settles it. An empty capture skips the loop, so pixels[0] is never read from an
            // empty list.
            for (uint32_t p : image.pixels)
                if (p != image.pixels[0]) return true;
            return false;
        },
        std::chrono::milliseconds(timeoutMs));
    return shown ? window : 0;
}

// The event goes to whatever has the focus, so focus the window first. A keysym is reduced to its
// key: "a" and "A" press the same one, and the caller has to hold Shift.
void XClient::KeyDown(unsigned long keysym) {
    Display* d = static_cast<Display*>(display_);
    lib_->FakeKeyEvent(d, lib_->KeysymToKeycode(d, keysym), True, CurrentTime);
    lib_->Sync(d, False);
}

// Separate from KeyDown so that a modifier can be held while other keys are pressed. The server
// regards the key as down until this is called.
void XClient::KeyUp(unsigned long keysym) {
    Display* d = static_cast<Display*>(display_);
    lib_->FakeKeyEvent(d, lib_->KeysymToKeycode(d, keysym), False, CurrentTime);
    lib_->Sync(d, False);
}

void XClient::Press(unsigned long keysym, int times) {
    for (int i = 0; i < times; ++i) {
        KeyDown(keysym);
        KeyUp(keysym);
        std::this_thread::sleep_for(kKeyInterval);
    }
}

// Turns a point in the window into a screen position: with the window at 100,50 the point 10,20
// becomes 110,70. The -1 stands for the screen the pointer is on.
void XClient::MoveTo(unsigned long window, int x, int y) {
    Display* d = static_cast<Display*>(display_);
    int rootX = 0, rootY = 0;
    Window child = 0;
    lib_->TranslateCoordinates(d, window, lib_->DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
    lib_->FakeMotionEvent(d, -1, rootX, rootY, CurrentTime);
    lib_->Sync(d, False);
}

// Presses at the pointer's present position, so MoveTo comes first. A drag is ButtonDown, further
// MoveTo calls and then ButtonUp.
void XClient::ButtonDown() {
    Display* d = static_cast<Display*>(display_);
    lib_->FakeButtonEvent(d, 1, True, CurrentTime);
    lib_->Sync(d, False);
}

void XClient::ButtonUp() {
    Display* d = static_cast<Display*>(display_);
    lib_->FakeButtonEvent(d, 1, False, CurrentTime);
    lib_->Sync(d, False);
}

// Empty both for a window without a title and for one whose name cannot be fetched.
std::string XClient::Title(unsigned long window) {
    char* name = nullptr;
    std::string title;
    if (lib_->FetchName(static_cast<Display*>(display_), window, &name) && name) {
        title = name;
        lib_->Free(name);
    }
    return title;
}

std::pair<int, int> XClient::Size(unsigned long window) {
    Display* d = static_cast<Display*>(display_);
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    g_xError = false;
    // GetGeometry waits for the server's answer, so an error has already been noted on return and
    // no Sync is needed. The result 0,0 is what WaitUntilShown and Capture take as "no window".
    if (!lib_->GetGeometry(d, window, &root, &x, &y, &width, &height, &border, &depth) || g_xError) return {0, 0};
    return {int(width), int(height)};
}

// Under a window manager this is a request that may be changed or carried out later. Sync only
// makes sure that the server has received it.
void XClient::Resize(unsigned long window, int width, int height) {
    Display* d = static_cast<Display*>(display_);
    lib_->ResizeWindow(d, window, unsigned(width), unsigned(height));
    lib_->Sync(d, False);
}

// The window's own top left corner on the screen, without the frame that a window manager puts
// around it.
std::pair<int, int> XClient::Origin(unsigned long window) {
    Display* d = static_cast<Display*>(display_);
    Window child = 0;
    int x = 0, y = 0;
    lib_->TranslateCoordinates(d, window, lib_->DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y};
}

void XClient::Move(unsigned long window, int x, int y) {
    Display* d = static_cast<Display*>(display_);
    lib_->MoveWindow(d, window, x, y);
    lib_->Sync(d, False);
}

Image XClient::Capture(unsigned long window) {
    Display* d = static_cast<Display*>(display_);
    Image out;
    auto [width, height] = Size(window);
    if (width <= 0 || height <= 0) return out;
    // Read from the root: what the screen shows where the window is.
    Window root = lib_->DefaultRootWindow(d), child = 0;
    int x = 0, y = 0;
    lib_->TranslateCoordinates(d, window, root, 0, 0, &x, &y, &child);
    // Windows lying on top are captured as well. A window reaching beyond the screen makes this
    // request fail, which gives an empty image.
    XImage* image = lib_->GetImage(d, root, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return out;
    out.width = width;
    out.height = height;
    // Stored row by row: at width 100, column 3 of row 2 is element 203. Only the low 24 bits of a
    // pixel are kept, so unused high bits cannot make equal colours differ.
    out.pixels.resize(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            out.pixels[size_t(row) * size_t(width) + size_t(column)] =
                uint32_t(lib_->GetPixel(image, column, row)) & 0xFFFFFFu;
    lib_->DestroyImage(image);
    return out;
}

// Plays the source side of the XDND protocol: announce the file, give the position, wait for
// consent, drop, hand over the data on request and wait for the finish. Returns an empty string
// once the window reports the finish.
std::string XClient::DropFile(unsigned long window, int x, int y, const std::string& path, int timeoutMs) {
    Display* d = static_cast<Display*>(display_);
    Window root = lib_->DefaultRootWindow(d);
    auto atom = [&](const char* name) { return lib_->InternAtom(d, name, False); };
    const Atom enter = atom("XdndEnter"), position = atom("XdndPosition"), status = atom("XdndStatus"),
               drop = atom("XdndDrop"), finished = atom("XdndFinished"), leave = atom("XdndLeave"),
               selection = atom("XdndSelection"), copy = atom("XdndActionCopy"), uriList = atom("text/uri-list");
    // Never shown. It owns the selection, and its id travels in every message so the target knows
    // where to send its answers.
    Window source = lib_->CreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    lib_->SetSelectionOwner(d, selection, source, CurrentTime);
    auto send = [&](Atom type, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = d;
        e.xclient.window = window;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(source);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        lib_->SendEvent(d, window, False, NoEventMask, &e);
        lib_->Sync(d, False);
    };
    int rootX = 0, rootY = 0;
    Window child = 0;
    lib_->TranslateCoordinates(d, window, root, x, y, &rootX, &rootY, &child);
    constexpr long kVersion = 5;
    // The protocol version sits in the top byte, so 5 becomes 0x05000000. The low bit stays 0,
    // which says that the offered types are in the message itself.
    send(enter, kVersion << 24, long(uriList), 0, 0);
    // The screen position is packed into one number, x in the high half: 110,70 becomes 110 *
    // 65536 + 70 = 7209030.
    send(position, 0, (long(rootX) << 16) | long(rootY), CurrentTime, long(copy));

    // Each entry of a text/uri-list ends with a carriage return and a line feed.
    const std::string uri = FileUri(path) + "\r\n";
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string outcome = "the window never said it finished the drop";
    bool dropped = false;
    while (Clock::now() < deadline) {
        // Pending comes before poll because Xlib may already hold events it has read from the
        // socket, which poll would not see. The 20 ms limit keeps the deadline checked.
        if (!lib_->Pending(d)) {
            pollfd p{lib_->ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 20);
            continue;
        }
        XEvent e{};
        lib_->NextEvent(d, &e);
        // The target may send its status more than once; `dropped` keeps a later one from causing
        // a second drop.
        if (e.type == ClientMessage && e.xclient.message_type == status && !dropped) {
            // The lowest bit says whether the target accepts. On refusal it is told that the drag
            // has left, which ends the exchange on its side.
            if (!(e.xclient.data.l[1] & 1)) {
                send(leave, 0, 0, 0, 0);
                outcome = "the window refused the drop";
                break;
            }
            send(drop, 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (e.type == SelectionRequest) {
            // The target asks for the dropped data: the file's URI.
            XSelectionRequestEvent& request = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = d;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            // None tells the requester that the data is not available. It stays so for each type
            // other than the URI list.
            reply.xselection.property = None;
            if (request.target == uriList) {
                // The data has to be on the requester's window before the notification goes out,
                // since that is what makes it read the property.
                lib_->ChangeProperty(d, request.requestor, request.property, uriList, 8, PropModeReplace,
                                     reinterpret_cast<const unsigned char*>(uri.data()), int(uri.size()));
                reply.xselection.property = request.property;
            }
            lib_->SendEvent(d, request.requestor, False, NoEventMask, &reply);
            lib_->Sync(d, False);
        } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
            outcome = "";
            break;
        }
    }
    // Destroying the window also gives up the selection. The loop is left only by break or by the
    // deadline, so each outcome passes here.
    lib_->DestroyWindow(d, source);
    lib_->Sync(d, False);
    return outcome;
}

}  // namespace testing_support
