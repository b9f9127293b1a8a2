#include "support/desktop.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <type_traits>
#include <vector>

namespace testing_support {

namespace {

using XWindow = unsigned long;

// Set by the error handler: X reports errors after the fact, so a call is
// checked by syncing and looking here.
bool g_xError = false;

int RecordError(void*, void*) {
    g_xError = true;
    return 0;
}

bool Installed(const char* program) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace

struct XClient::Library {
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
    int (*(*SetErrorHandler)(int (*)(void*, void*)))(void*, void*) = nullptr;
    int (*FakeKeyEvent)(void*, unsigned, int, unsigned long) = nullptr;

    std::string Load() {
        x11 = dlopen("libX11.so.6", RTLD_NOW);
        xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11) return "libX11.so.6 is not installed";
        if (!xtst) return "libXtst.so.6 is not installed (Debian package libxtst6)";
        auto get = [](void* lib, const char* name, auto& fn) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        bool all = get(x11, "XOpenDisplay", OpenDisplay) && get(x11, "XCloseDisplay", CloseDisplay) &&
                   get(x11, "XDefaultRootWindow", DefaultRootWindow) && get(x11, "XQueryTree", QueryTree) &&
                   get(x11, "XFetchName", FetchName) && get(x11, "XFree", Free) &&
                   get(x11, "XKeysymToKeycode", KeysymToKeycode) && get(x11, "XSetInputFocus", SetInputFocus) &&
                   get(x11, "XSync", Sync) && get(x11, "XSetErrorHandler", SetErrorHandler) &&
                   get(xtst, "XTestFakeKeyEvent", FakeKeyEvent);
        return all ? "" : "the X libraries lack functions this test needs";
    }

    // Every window titled `title` under `under`, outermost first.
    void FindNamed(void* display, XWindow under, const char* title, std::vector<XWindow>& found) {
        char* name = nullptr;
        if (FetchName(display, under, &name) && name) {
            if (std::strcmp(name, title) == 0) found.push_back(under);
            Free(name);
        }
        XWindow root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!QueryTree(display, under, &root, &parent, &children, &count)) return;
        for (unsigned i = 0; i < count; ++i) FindNamed(display, children[i], title, found);
        if (children) Free(children);
    }

    ~Library() {
        if (xtst) dlclose(xtst);
        if (x11) dlclose(x11);
    }
};

XServer::~XServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string XServer::Start() {
    if (!Installed("Xvfb")) return "Xvfb is not installed (Debian package xvfb)";
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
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
    if (number.empty()) return "Xvfb did not start";
    display_ = ":" + number;
    return "";
}

XClient::XClient() = default;

XClient::~XClient() {
    if (display_) lib_->CloseDisplay(display_);
}

std::string XClient::Connect(const std::string& display) {
    lib_ = std::make_unique<Library>();
    if (std::string missing = lib_->Load(); !missing.empty()) return missing;
    display_ = lib_->OpenDisplay(display.c_str());
    if (!display_) return "cannot connect to " + display;
    lib_->SetErrorHandler(RecordError);
    return "";
}

unsigned long XClient::FocusWindow(const char* title, int timeoutMs) {
    // A window found by name may not be shown yet, or may be one the toolkit
    // made and left unmapped; focus whichever one takes it.
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        std::vector<XWindow> windows;
        lib_->FindNamed(display_, lib_->DefaultRootWindow(display_), title, windows);
        for (XWindow w : windows) {
            g_xError = false;
            lib_->SetInputFocus(display_, w, 2 /* RevertToParent */, 0);
            lib_->Sync(display_, 0);
            if (!g_xError) return w;
        }
        usleep(20000);
    }
    return 0;
}

void XClient::Press(unsigned long keysym, int times) {
    unsigned code = lib_->KeysymToKeycode(display_, keysym);
    for (int i = 0; i < times; ++i) {
        lib_->FakeKeyEvent(display_, code, 1, 0);
        lib_->FakeKeyEvent(display_, code, 0, 0);
        lib_->Sync(display_, 0);
        usleep(20000);
    }
}

}  // namespace testing_support
