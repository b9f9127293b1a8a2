// The SDL2 backend in a real X server (Xvfb): the launcher's window gets a
// real F12 key press through the XTEST extension and saves the screen.
// The X libraries are loaded at run time, so the suite needs no X headers.
#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include "launcher_process.h"
#include "support/platform/test_device.h"

namespace {

namespace fs = std::filesystem;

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
    using ErrorHandler = int (*)(void*, void*);
    ErrorHandler (*SetErrorHandler)(ErrorHandler) = nullptr;

    bool Load(std::string* missing) {
        x11 = dlopen("libX11.so.6", RTLD_NOW);
        xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11 || !xtst) {
            *missing = !x11 ? "libX11.so.6" : "libXtst.so.6 (Debian package libxtst6)";
            return false;
        }
        auto get = [&](void* lib, const char* name, auto& fn) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        return get(x11, "XOpenDisplay", OpenDisplay) && get(x11, "XCloseDisplay", CloseDisplay) &&
               get(x11, "XDefaultRootWindow", DefaultRootWindow) && get(x11, "XQueryTree", QueryTree) &&
               get(x11, "XFetchName", FetchName) && get(x11, "XFree", Free) &&
               get(x11, "XKeysymToKeycode", KeysymToKeycode) && get(x11, "XSetInputFocus", SetInputFocus) &&
               get(x11, "XSync", Sync) && get(x11, "XSetErrorHandler", SetErrorHandler) &&
               get(xtst, "XTestFakeKeyEvent", FakeKeyEvent);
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

// An X server on a display nobody uses; Xvfb picks the number itself.
class Xvfb {
public:
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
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
        display_ = ":" + number;
        return true;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST(Desktop, F12SavesTheScreenOfTheSdlWindow) {
    if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no desktop test";
    Xlib x;
    std::string missing;
    if (!x.Load(&missing)) GTEST_SKIP() << missing << " is not installed: cannot send real key events";
    Xvfb server;
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";

    fs::path dir = testing_support::MakeTempDir("tintora-desktop");
    fs::create_directory(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    launcher_test::Launch launch;
    launch.args = {"--home", (dir / "home").string(), "--scale", "2"};
    launch.cwd = dir;
    // The desktop libraries under SDL (D-Bus, X) keep allocations for the
    // life of the process; under LeakSanitizer they would read as leaks.
    launch.set = {{"DISPLAY", server.display()},
                  {"XDG_RUNTIME_DIR", (dir / "runtime").string()},
                  {"LSAN_OPTIONS", "detect_leaks=0"}};
    launch.unset = {"WAYLAND_DISPLAY"};
    pid_t pid = launcher_test::Start(launch, dir / "out");

    void* display = x.OpenDisplay(server.display().c_str());
    ASSERT_TRUE(display);
    // The window can be found before it is mapped; focusing it then fails,
    // which by default ends the process. The loop below simply tries again.
    x.SetErrorHandler([](void*, void*) { return 0; });
    XWindow window = 0;
    for (int i = 0; i < 500 && !window; ++i) {
        window = x.FindNamed(display, x.DefaultRootWindow(display), "Tintora");
        if (!window) usleep(20000);
    }
    ASSERT_TRUE(window) << "no window titled Tintora";

    const fs::path shot = dir / "tintora-screenshot-1.png";
    const unsigned f12 = x.KeysymToKeycode(display, 0xFFC9);
    // The program may still be starting: press again until the file appears.
    for (int i = 0; i < 50 && !fs::exists(shot); ++i) {
        x.SetInputFocus(display, window, 2 /* RevertToParent */, 0);
        x.FakeKeyEvent(display, f12, 1, 0);
        x.FakeKeyEvent(display, f12, 0, 0);
        x.Sync(display, 0);
        usleep(100000);
    }
    x.CloseDisplay(display);
    ASSERT_TRUE(fs::exists(shot));
    // Closing the window is Exit: SDL reports the end of the session alike.
    kill(pid, SIGTERM);
    launcher_test::Outcome o = launcher_test::Finish(pid, dir / "out", 20000);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("tintora: saved the screen as tintora-screenshot-1.png\n"), std::string::npos) << o.out;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    // The device screen itself, not the zoomed window.
    EXPECT_EQ(image.width, 240u);
    EXPECT_EQ(image.height, 320u);
    EXPECT_NE(std::count(rgb.begin(), rgb.end(), rgb[0]), std::ptrdiff_t(rgb.size())) << "a blank screen";
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
