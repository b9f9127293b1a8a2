// The desktop window and the X11 clipboard, under Xvfb with real key and
// pointer events, against xclip as the other program: Copy offers the block
// as image/png and image/bmp (a large one in INCR steps). Skips without
// Xvfb or xclip.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "desktop_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DesktopSession;
using testing_support::Image;
using testing_support::WaitUntil;

namespace keysym {
constexpr unsigned long kControl = 0xFFE3, kC = 0x63, kOne = 0x31;
}

// A picture no two neighbouring pixels of which are alike, so a block taken
// from the wrong place, or upside down, shows.
uint32_t Pattern(int x, int y) { return uint32_t(x * 7 % 256) << 16 | uint32_t(y * 5 % 256) << 8 | uint32_t((x + y) % 256); }

class DesktopClipboard : public launcher_test::DesktopTest {
protected:
    void SetUp() override {
        launcher_test::DesktopTest::SetUp();
        if (IsSkipped()) return;
        if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
    }

    // What xclip reads of the clipboard as `target`; empty when it reads
    // nothing.
    std::string Xclip(const std::string& target) {
        const fs::path out = dir_ / "xclip.out";
        const std::string command = "DISPLAY=" + server_.display() + " xclip -selection clipboard -o -t " + target +
                                    " > " + out.string() + " 2>/dev/null";
        if (std::system(command.c_str()) != 0) return "";
        return testing_support::ReadFile(out);
    }

    void PressCtrl(DesktopSession& session, unsigned long key) {
        session.x().KeyDown(keysym::kControl);
        session.x().Press(key);
        session.x().KeyUp(keysym::kControl);
    }
};

TEST_F(DesktopClipboard, CopyOffersTheBlockAsPngAndBmpAndALargeOneInSteps) {
    DesktopSession session(server_.display(), Scratch("copy"));
    const fs::path picture = session.dir() / "pattern.bmp";
    testing_support::WriteBmp(picture, 640, 480, Pattern);
    // A screen large enough for a selection whose BMP passes one X request.
    ASSERT_EQ(session.Start({"--screen", "640x480", "--scale", "1", "--keypad", "off", picture.string()}), "");
    platform::DeviceProfile large = *platform::FindProfile("smartphone");
    large.screenWidth = 640;
    large.screenHeight = 480;
    auto [width, height] = session.x().Size(session.window());
    const platform::keypad::Face face = platform::keypad::FitFace(large, nullptr, width, height);
    session.x().Press(keysym::kOne);  // the Selection tool
    // From screen pixel (10, 40) to (609, 379): the picture's own pixels
    // there, less the client area's top.
    launcher_test::PointAtPixel(session, face, 10, 40);
    session.x().ButtonDown();
    launcher_test::PointAtPixel(session, face, 609, 379);
    session.x().ButtonUp();
    PressCtrl(session, keysym::kC);

    std::string targets;
    ASSERT_TRUE(WaitUntil([&] { return (targets = Xclip("TARGETS")).find("image/png") != std::string::npos; }))
        << targets;
    EXPECT_NE(targets.find("image/bmp"), std::string::npos) << targets;

    testing_support::ProgramRun run;
    testing_support::RunResult headless =
        run.Run("dump DUMP\n", {"--screen", "640x480", picture.string()});
    ASSERT_EQ(headless.status, 0) << headless.output;
    const int top = int(run.LastDump().Number("clientTop"));
    Image expected{600, 340, std::vector<uint32_t>(600 * 340)};
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) expected.pixels[size_t(y) * 600 + x] = Pattern(10 + x, 40 - top + y);

    for (const char* type : {"image/png", "image/bmp"}) {
        const std::string bytes = Xclip(type);
        const fs::path file = dir_ / (std::string("clip.") + (type[6] == 'p' ? "png" : "bmp"));
        std::ofstream(file, std::ios::binary) << bytes;
        // The BMP is past one X request: it came in INCR steps.
        if (type[6] == 'b') {
            EXPECT_GT(bytes.size(), size_t{1} << 18);
        }
        Image got = type[6] == 'p' ? testing_support::ReadPng(file) : testing_support::ReadBmp(file);
        ASSERT_EQ(got.width, 600) << type;
        ASSERT_EQ(got.height, 340) << type;
        EXPECT_EQ(testing_support::DifferentPixels(got, expected), 0) << type;
    }
    EXPECT_EQ(session.Stop().status, 0);
}

}  // namespace
