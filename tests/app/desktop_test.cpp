// One session on a real desktop: the program in an X server (Xvfb) through
// the SDL2 backend, driven with real key events sent through the XTEST
// extension. It opens a picture from the command line, draws a stroke with
// the keys and saves it with the left soft key. The X libraries are loaded
// at run time, so the suite needs no X headers and skips without them.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "picture_files.h"
#include "support/platform/test_device.h"

namespace {

namespace fs = std::filesystem;
using app_test::Pixels;

using XWindow = unsigned long;

struct Xlib {
    void* x11 = nullptr;
    void* xtst = nullptr;
    void* (*OpenDisplay)(const char*) = nullptr;
    int (*CloseDisplay)(void*) = nullptr;
    XWindow (*DefaultRootWindow)(void*) = nullptr;
    int (*QueryTree)(void*, XWindow, XWindow*, XWindow*, XWindow**, unsigned*) = nullptr;
    int (*FetchName)(void*, XWindow, char**) = nullptr;
    int (*Free)(void*) = nullptr;
    unsigned char (*KeysymToKeycode)(void*, unsigned long) = nullptr;
    int (*SetInputFocus)(void*, XWindow, int, unsigned long) = nullptr;
    int (*Sync)(void*, int) = nullptr;
    int (*FakeKeyEvent)(void*, unsigned, int, unsigned long) = nullptr;

    // Empty when loaded, else what is missing.
    std::string Load() {
        x11 = dlopen("libX11.so.6", RTLD_NOW);
        xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11) return "libX11.so.6";
        if (!xtst) return "libXtst.so.6 (Debian package libxtst6)";
        auto get = [](void* lib, const char* name, auto& fn) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        bool all = get(x11, "XOpenDisplay", OpenDisplay) && get(x11, "XCloseDisplay", CloseDisplay) &&
                   get(x11, "XDefaultRootWindow", DefaultRootWindow) && get(x11, "XQueryTree", QueryTree) &&
                   get(x11, "XFetchName", FetchName) && get(x11, "XFree", Free) &&
                   get(x11, "XKeysymToKeycode", KeysymToKeycode) && get(x11, "XSetInputFocus", SetInputFocus) &&
                   get(x11, "XSync", Sync) && get(xtst, "XTestFakeKeyEvent", FakeKeyEvent);
        return all ? "" : "an X library without the functions this test needs";
    }
    ~Xlib() {
        if (xtst) dlclose(xtst);
        if (x11) dlclose(x11);
    }

    XWindow FindNamed(void* display, XWindow under, const char* title) {
        char* name = nullptr;
        if (FetchName(display, under, &name) && name) {
            bool match = std::strcmp(name, title) == 0;
            Free(name);
            if (match) return under;
        }
        XWindow root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!QueryTree(display, under, &root, &parent, &children, &count)) return 0;
        XWindow found = 0;
        for (unsigned i = 0; i < count && !found; ++i) found = FindNamed(display, children[i], title);
        if (children) Free(children);
        return found;
    }
};

bool Installed(const char* program) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
    return false;
}

// A child process that is stopped (SIGTERM, then SIGKILL) when it is left
// running.
class Child {
public:
    ~Child() { Stop(); }
    pid_t pid = -1;
    // The exit status, or -1 when it had to be killed.
    int Stop(int graceMs = 5000) {
        if (pid <= 0) return status_;
        kill(pid, SIGTERM);
        int status = 0;
        for (int waited = 0; waited < graceMs; waited += 10) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(10000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        pid = -1;
        return status_ = -1;
    }

private:
    int status_ = -1;
};

// An X server on a display nobody uses; Xvfb picks the number itself.
bool StartXvfb(Child& server, std::string* display) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    server.pid = fork();
    if (server.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that died
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    *display = ":" + number;
    return true;
}

void StartProgram(Child& program, const std::vector<std::string>& args, const fs::path& dir,
                  const std::string& display) {
    program.pid = fork();
    if (program.pid != 0) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that died
    int out = open((dir / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", display.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(TINTORA_LAUNCHER)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TINTORA_LAUNCHER, argv.data());
    _exit(127);
}

TEST(Desktop, DrawsAStrokeOnAPictureFromTheCommandLineAndSavesIt) {
    if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no desktop test";
    Xlib x;
    if (std::string missing = x.Load(); !missing.empty())
        GTEST_SKIP() << missing << " is not installed: cannot send real key events";
    Child server;
    std::string display;
    ASSERT_TRUE(StartXvfb(server, &display)) << "Xvfb did not start";

    fs::path dir = testing_support::MakeTempDir("tintora-desktop-save");
    fs::create_directory(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    constexpr uint32_t kBlue = 0x3366CC;
    app_test::WriteBmp(dir / "start.bmp", app_test::Filled(240, 200, kBlue));
    fs::path home = dir / "home";
    Child program;
    StartProgram(program, {"--home", home.string(), (dir / "start.bmp").string()}, dir, display);

    void* connection = x.OpenDisplay(display.c_str());
    ASSERT_TRUE(connection);
    XWindow window = 0;
    for (int i = 0; i < 500 && !window; ++i) {
        window = x.FindNamed(connection, x.DefaultRootWindow(connection), "Tintora");
        if (!window) usleep(20000);
    }
    ASSERT_TRUE(window) << "no window titled Tintora";
    x.SetInputFocus(connection, window, 2 /* RevertToParent */, 0);
    x.Sync(connection, 0);
    auto press = [&](unsigned long keysym, int times = 1) {
        unsigned code = x.KeysymToKeycode(connection, keysym);
        for (int i = 0; i < times; ++i) {
            x.FakeKeyEvent(connection, code, 1, 0);
            x.FakeKeyEvent(connection, code, 0, 0);
            x.Sync(connection, 0);
            usleep(20000);
        }
    };
    constexpr unsigned long kReturn = 0xFF0D, kRight = 0xFF53, kF1 = 0xFFBE;
    // Pen down, ten steps right, pen up; Save, which asks for a name as the
    // picture has no document path; Save in that dialog.
    press(kReturn);
    press(kRight, 10);
    press(kReturn);
    press(kF1);
    usleep(200000);
    press(kF1);
    x.CloseDisplay(connection);

    fs::path saved = home / "device" / "My Documents" / "My Pictures" / "Image.bmp";
    const uintmax_t size = 54 + 240 * 3 * 200;
    std::error_code ec;
    for (int i = 0; i < 500 && fs::file_size(saved, ec) != size; ++i) usleep(20000);
    int status = program.Stop();
    std::vector<uint8_t> output = app_test::ReadBytes(dir / "output");
    EXPECT_EQ(status, 0) << std::string(output.begin(), output.end());
    Pixels picture = app_test::ReadBmp(saved);
    ASSERT_EQ(picture.width, 240) << "nothing saved at " << saved;
    ASSERT_EQ(picture.height, 200);
    // Exactly one black run of eleven pixels on one row; the rest untouched.
    int black = 0, other = 0, firstX = -1, row = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x0 = 0; x0 < picture.width; ++x0) {
            uint32_t c = picture.At(x0, y);
            if (c == 0) {
                if (firstX < 0) firstX = x0, row = y;
                EXPECT_EQ(y, row);
                ++black;
            } else if (c != kBlue) {
                ++other;
            }
        }
    }
    EXPECT_EQ(black, 11);
    EXPECT_EQ(other, 0);
    if (firstX >= 0) {
        for (int i = 0; i < 11; ++i) EXPECT_EQ(picture.At(firstX + i, row), 0u) << i;
    }
    fs::remove_all(dir, ec);
}

}  // namespace
