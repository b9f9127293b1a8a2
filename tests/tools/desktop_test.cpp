// The SDL2 backend in a real X server (Xvfb): the launcher's window gets a
// real F12 key press through the XTEST extension and saves the screen.
// Skips without Xvfb or the X test extension.
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>


#include "launcher_process.h"
#include "support/desktop.h"
#include "support/platform/test_device.h"

namespace {

namespace fs = std::filesystem;

TEST(Desktop, F12SavesTheScreenOfTheSdlWindow) {
    testing_support::XServer server;
    if (std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why << ": no desktop test";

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

    testing_support::XClient x;
    if (std::string why = x.Connect(server.display()); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(x.FocusWindow("Tintora", 20000)) << "no window titled Tintora was shown";

    const fs::path shot = dir / "tintora-screenshot-1.png";
    // The program may still be starting: press again until the file appears.
    for (int i = 0; i < 50 && !fs::exists(shot); ++i) {
        x.Press(0xFFC9);  // F12
        usleep(100000);
    }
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
