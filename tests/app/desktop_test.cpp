// Sessions on a real desktop: the program in an X server (Xvfb) through the
// SDL2 backend, driven with real key events sent through the XTEST
// extension. One opens a picture from the command line, draws a stroke with
// the keys and saves it with the left soft key; one draws a stroke, is
// killed, and finds it again at the next start. The X libraries are loaded
// at run time, so the suite needs no X headers and skips without them.
#include <gtest/gtest.h>

#include <thread>

#include "support/desktop_session.h"
#include "support/picture_files.h"
#include "support/platform/test_device.h"
#include "support/platform/wait.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Image;

constexpr unsigned long kReturn = 0xFF0D, kRight = 0xFF53, kF1 = 0xFFBE;

// Pen down, ten steps right, pen up.
void DrawStroke(testing_support::XClient& x) {
    x.Press(kReturn);
    x.Press(kRight, 10);
    x.Press(kReturn);
}

// Exactly one black run of ten pixels on one row (a one-pixel line leaves
// out its last point), on a picture of the background colour.
void ExpectTheStroke(const Image& picture, uint32_t background) {
    int black = 0, other = 0, firstX = -1, row = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x0 = 0; x0 < picture.width; ++x0) {
            uint32_t c = picture.At(x0, y);
            if (c == 0) {
                if (firstX < 0) firstX = x0, row = y;
                EXPECT_EQ(y, row);
                ++black;
            } else if (c != background) {
                ++other;
            }
        }
    }
    EXPECT_EQ(black, 10);
    EXPECT_EQ(other, 0);
    if (firstX >= 0) {
        for (int i = 0; i < 10; ++i) EXPECT_EQ(picture.At(firstX + i, row), 0u) << i;
    }
}

fs::path SavedImage(const testing_support::DesktopSession& session) {
    return session.home() / "device" / "My Documents" / "My Pictures" / "Image.bmp";
}

TEST(Desktop, DrawsAStrokeOnAPictureFromTheCommandLineAndSavesIt) {
    testing_support::XServer server;
    if (std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why << ": no desktop test";

    fs::path dir = testing_support::MakeTempDir("tintora-desktop-save");
    constexpr uint32_t kBlue = 0x3366CC;
    testing_support::WriteBmp(dir / "start.bmp", testing_support::Filled(240, 200, kBlue));
    testing_support::DesktopSession session(server.display(), dir);
    ASSERT_EQ(session.Start({(dir / "start.bmp").string()}), "");
    testing_support::XClient& x = session.x();
    // The stroke; Save, which asks for a name as the picture has no document
    // path; Save in that dialog.
    DrawStroke(x);
    x.Press(kF1);
    x.Press(kF1);

    fs::path saved = SavedImage(session);
    const uintmax_t size = 54 + 240 * 3 * 200;
    std::error_code ec;
    testing_support::WaitUntil([&] { return fs::file_size(saved, ec) == size; });
    testing_support::Outcome outcome = session.Stop();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    Image picture = testing_support::ReadBmp(saved);
    ASSERT_EQ(picture.width, 240) << "nothing saved at " << saved;
    ASSERT_EQ(picture.height, 200);
    ExpectTheStroke(picture, kBlue);
    fs::remove_all(dir, ec);
}

TEST(Desktop, AStrokeOutlivesAKillOfTheWindowAndTheNextStartBringsItBack) {
    testing_support::XServer server;
    if (std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why << ": no desktop test";

    fs::path dir = testing_support::MakeTempDir("tintora-desktop-recover");
    fs::path copy;
    {
        testing_support::DesktopSession session(server.display(), dir);
        ASSERT_EQ(session.Start({}), "");
        DrawStroke(session.x());
        // The screenshot comes once every key before it has been handled.
        session.DeviceScreen();
        copy = session.home() / "recovery-copy";
        // As a person would kill it: 2.5 s after the last stroke.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(copy); })) << "no copy at " << copy;
        session.Kill();
    }

    testing_support::DesktopSession session(server.display(), dir);
    ASSERT_EQ(session.Start({}), "");
    EXPECT_EQ(session.x().Title(session.window()).substr(0, 1), "*") << "the window does not mark the work unsaved";
    // Save asks for a name, as the recovered picture has no document path.
    session.x().Press(kF1);
    session.x().Press(kF1);
    std::error_code ec;
    testing_support::WaitUntil([&] { return fs::exists(SavedImage(session), ec) && !fs::exists(copy, ec); });
    testing_support::Outcome outcome = session.Stop();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    Image picture = testing_support::ReadBmp(SavedImage(session));
    ASSERT_GT(picture.width, 0) << "nothing saved at " << SavedImage(session);
    ExpectTheStroke(picture, 0xFFFFFF);
    EXPECT_FALSE(fs::exists(copy, ec)) << "the save left the copy";
    fs::remove_all(dir, ec);
}

}  // namespace
