// The desktop window and the X11 clipboard, under Xvfb with real key and
// pointer events, against xclip as the other program: Copy offers the block
// as image/png and image/bmp (a large one in INCR steps); Ctrl+V floats the
// picture another program offers (a large one taken in INCR steps), or the
// program's own block when none is offered, and refuses what is not a
// picture in the title. Skips without Xvfb or xclip.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>

#include "desktop_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DesktopSession;
using testing_support::Image;
using testing_support::WaitUntil;

namespace keysym {
constexpr unsigned long kControl = 0xFFE3, kC = 0x63, kV = 0x76, kOne = 0x31, kReturn = 0xFF0D, kLeft = 0xFF51,
                        kRight = 0xFF53;
}

// A picture no two neighbouring pixels of which are alike, so a block taken
// from the wrong place, or upside down, shows.
uint32_t Pattern(int x, int y) {
    return uint32_t(x * 7 % 256) << 16 | uint32_t(y * 5 % 256) << 8 | uint32_t((x + y) % 256);
}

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

    // Until the window takes keys (F12 brings a screenshot): a key sent
    // while it still takes the focus is lost.
    void UntilKeysReach(DesktopSession& session) { ASSERT_GT(session.DeviceScreen().width, 0); }

    void PressCtrl(DesktopSession& session, unsigned long key) {
        session.x().KeyDown(keysym::kControl);
        session.x().Press(key);
        session.x().KeyUp(keysym::kControl);
    }

    // xclip holding the clipboard with the file as `target` until the test
    // ends, once it has taken the selection.
    void Offer(const fs::path& file, const std::string& target) {
        StopOffering();
        offering_ = fork();
        if (offering_ == 0) {
            setenv("DISPLAY", server_.display().c_str(), 1);
            // In the foreground it tells of each request it serves.
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execlp("xclip", "xclip", "-quiet", "-selection", "clipboard", "-t", target.c_str(), "-i", file.c_str(),
                   nullptr);
            _exit(127);
        }
        ASSERT_TRUE(WaitUntil([&] { return Xclip("TARGETS").find(target) != std::string::npos; }));
    }
    void StopOffering() {
        if (offering_ <= 0) return;
        kill(offering_, SIGTERM);
        waitpid(offering_, nullptr, 0);
        offering_ = -1;
    }
    void TearDown() override {
        StopOffering();
        launcher_test::DesktopTest::TearDown();
    }

    // Ctrl+V, Enter to put the block down, and the screen with the cursor
    // moved off the block; the cursor then goes back.
    Image PasteAndPlace(DesktopSession& session) {
        PressCtrl(session, keysym::kV);
        session.x().Press(keysym::kReturn);
        session.x().Press(keysym::kLeft, 40);
        Image screen = session.DeviceScreen();
        session.x().Press(keysym::kRight, 40);
        return screen;
    }

    // Where a placed block's top-left corner lands on the screen: the
    // cursor a start puts near the middle of the client area.
    std::pair<int, int> BlockCorner() {
        testing_support::ProgramRun run;
        testing_support::RunResult result = run.Run("dump DUMP\n");
        EXPECT_EQ(result.status, 0) << result.output;
        const testing_support::Dump dump = run.LastDump();
        return {int(dump.Number("cursorX")), int(dump.Number("clientTop") + dump.Number("cursorY"))};
    }

    pid_t offering_ = -1;
};

// The screen's pixels from (left, top) that show the picture's own top-left
// part, and how many of them differ from it.
int DifferingFromPicture(const Image& screen, int left, int top, int right, int bottom, const Image& picture) {
    int differing = 0;
    for (int y = top; y < bottom && y - top < picture.height; ++y)
        for (int x = left; x < right && x - left < picture.width; ++x)
            differing += screen.At(x, y) != picture.At(x - left, y - top);
    return differing;
}

TEST_F(DesktopClipboard, CopyOffersTheBlockAsPngAndBmpAndALargeOneInSteps) {
    DesktopSession session(server_.display(), Scratch("copy"));
    const fs::path picture = session.dir() / "pattern.bmp";
    testing_support::WriteBmp(picture, 640, 480, Pattern);
    // A screen large enough for a selection whose BMP passes one X request.
    ASSERT_EQ(session.Start({"--screen", "640x480", "--scale", "1", "--keypad", "off", picture.string()}), "");
    UntilKeysReach(session);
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
    testing_support::RunResult headless = run.Run("dump DUMP\n", {"--screen", "640x480", picture.string()});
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

TEST_F(DesktopClipboard, CtrlVFloatsAPictureAnotherProgramOffersAndEnterPutsItDown) {
    DesktopSession session(server_.display(), Scratch("paste"));
    ASSERT_EQ(session.Start({"--scale", "1"}), "");
    UntilKeysReach(session);
    const auto [left, top] = BlockCorner();
    // Shown down to the toolbox strip and the soft-key bar.
    const int bottom = 320 - 60;
    Image large{640, 480, std::vector<uint32_t>(640 * 480)};
    for (int y = 0; y < large.height; ++y)
        for (int x = 0; x < large.width; ++x) large.pixels[size_t(y) * 640 + x] = Pattern(x, y);
    Image small = testing_support::Filled(30, 20, 0x22AA44);
    struct Case {
        const char* target;
        const char* file;
        Image picture;
    };
    // The large BMP is past one X request: xclip hands it over in INCR steps.
    for (const Case& c : {Case{"image/bmp", "large.bmp", large}, Case{"image/png", "small.png", small}}) {
        SCOPED_TRACE(c.target);
        const fs::path file = session.dir() / c.file;
        if (std::string(c.file).ends_with(".bmp")) {
            testing_support::WriteBmp(file, c.picture);
        } else {
            ASSERT_TRUE(testing_support::WritePng(file, c.picture));
        }
        Offer(file, c.target);
        const Image screen = PasteAndPlace(session);
        ASSERT_GT(screen.width, 0);
        EXPECT_EQ(DifferingFromPicture(screen, left, top, 240, bottom, c.picture), 0);
    }
    EXPECT_EQ(session.Stop().status, 0);
}

TEST_F(DesktopClipboard, CtrlVWithoutAPictureThereFloatsTheProgramsOwnBlock) {
    const fs::path picture = dir_ / "pattern.bmp";
    testing_support::WriteBmp(picture, 240, 320, Pattern);
    // The Part's own Paste of the same block, headless.
    const Image expected = Headless(
        "key 1\npress 20 60\ndrag 60 90\nrelease 60 90\ndown 17\nkey C\nup 17\nmenu Edit Paste\nkey ENTER\n"
        "key LEFT 40\nscreenshot SHOT\n",
        {picture.string()});
    ASSERT_GT(expected.width, 0);

    DesktopSession session(server_.display(), Scratch("own"));
    ASSERT_EQ(session.Start({"--scale", "1", picture.string()}), "");
    UntilKeysReach(session);
    const platform::keypad::Face face = launcher_test::FaceOf(session, "smartphone");
    session.x().Press(keysym::kOne);
    launcher_test::PointAtPixel(session, face, 20, 60);
    session.x().ButtonDown();
    launcher_test::PointAtPixel(session, face, 60, 90);
    session.x().ButtonUp();
    PressCtrl(session, keysym::kC);
    // Another program takes the clipboard with text only.
    const fs::path text = session.dir() / "words.txt";
    std::ofstream(text) << "words, no picture";
    Offer(text, "UTF8_STRING");
    EXPECT_EQ(testing_support::DifferentPixels(PasteAndPlace(session), expected), 0);
    EXPECT_EQ(session.Stop().status, 0);
}

TEST_F(DesktopClipboard, WhatIsNotAPictureOrTooLargeIsRefusedInTheTitleAndChangesNothing) {
    DesktopSession session(server_.display(), Scratch("refused"));
    ASSERT_EQ(session.Start({"--scale", "1"}), "");
    const Image before = session.DeviceScreen();
    const fs::path words = session.dir() / "words.png";
    std::ofstream(words) << "words, sent as a picture";
    // A PNG whose header claims 30000 x 30000 pixels.
    const fs::path huge = session.dir() / "huge.png";
    ASSERT_TRUE(testing_support::WritePng(huge, testing_support::Filled(4, 4, 0)));
    testing_support::Bytes bytes = testing_support::ReadBytes(huge);
    // The header chunk: its type at 12, width at 16 and height at 20 (big
    // endian), its checksum over type and data at 29.
    constexpr size_t kTypeAt = 12, kWidthAt = 16, kHeightAt = 20, kChecksumAt = 29;
    for (size_t at : {kWidthAt, kHeightAt}) {
        bytes[at + 2] = 30000 >> 8;
        bytes[at + 3] = 30000 & 0xFF;
    }
    const uLong checksum = crc32(0, bytes.data() + kTypeAt, kChecksumAt - kTypeAt);
    for (int i = 0; i < 4; ++i) bytes[kChecksumAt + i] = uint8_t(checksum >> (24 - 8 * i));
    testing_support::WriteBytes(huge, bytes);
    for (const auto& [file, reason] : {std::pair{words, "not a BMP, JPEG, PNG or GIF picture"}, {huge, "too large"}}) {
        SCOPED_TRACE(reason);
        Offer(file, "image/png");
        PressCtrl(session, keysym::kV);
        std::string title;
        EXPECT_TRUE(WaitUntil([&] {
            return (title = session.x().Title(session.window())) ==
                   std::string("Not opened: Clipboard: ") + reason + " - Tintora";
        })) << title;
        EXPECT_EQ(testing_support::DifferentPixels(session.DeviceScreen(), before), 0);
    }
    EXPECT_EQ(session.Stop().status, 0);
}

}  // namespace
