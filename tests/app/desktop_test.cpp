// One session on a real desktop: the program in an X server (Xvfb) through
// the SDL2 backend, driven with real key events sent through the XTEST
// extension. It opens a picture from the command line, draws a stroke with
// the keys and saves it with the left soft key. The X libraries are loaded
// at run time, so the suite needs no X headers and skips without them.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>


#include "picture_files.h"
#include "support/desktop.h"
#include "support/platform/test_device.h"

namespace {

namespace fs = std::filesystem;
using app_test::Pixels;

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
    // The desktop libraries under SDL (D-Bus, X) keep allocations for the
    // life of the process; under LeakSanitizer they would read as leaks.
    setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
    std::vector<char*> argv{const_cast<char*>(TINTORA_LAUNCHER)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TINTORA_LAUNCHER, argv.data());
    _exit(127);
}

TEST(Desktop, DrawsAStrokeOnAPictureFromTheCommandLineAndSavesIt) {
    testing_support::XServer server;
    if (std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why << ": no desktop test";

    fs::path dir = testing_support::MakeTempDir("tintora-desktop-save");
    fs::create_directory(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    constexpr uint32_t kBlue = 0x3366CC;
    app_test::WriteBmp(dir / "start.bmp", app_test::Filled(240, 200, kBlue));
    fs::path home = dir / "home";
    Child program;
    StartProgram(program, {"--home", home.string(), (dir / "start.bmp").string()}, dir, server.display());

    testing_support::XClient x;
    if (std::string why = x.Connect(server.display()); !why.empty()) GTEST_SKIP() << why;
    if (!x.WaitUntilShown("Tintora", 20000)) {
        program.Stop();
        std::vector<uint8_t> output = app_test::ReadBytes(dir / "output");
        FAIL() << "no window titled Tintora was shown; the program said: " << std::string(output.begin(), output.end());
    }
    constexpr unsigned long kReturn = 0xFF0D, kRight = 0xFF53, kF1 = 0xFFBE;
    // Pen down, ten steps right, pen up; Save, which asks for a name as the
    // picture has no document path; Save in that dialog.
    x.Press(kReturn);
    x.Press(kRight, 10);
    x.Press(kReturn);
    x.Press(kF1);
    x.Press(kF1);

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
    // Exactly one black run of ten pixels on one row (a one-pixel line leaves
    // out its last point); the rest untouched.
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
    EXPECT_EQ(black, 10);
    EXPECT_EQ(other, 0);
    if (firstX >= 0) {
        for (int i = 0; i < 10; ++i) EXPECT_EQ(picture.At(firstX + i, row), 0u) << i;
    }
    fs::remove_all(dir, ec);
}

}  // namespace
