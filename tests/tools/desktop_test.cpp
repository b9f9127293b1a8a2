// The SDL2 backend in a real X server (Xvfb), driven with real key and
// pointer events through the XTEST extension: what the window shows is the
// device screen, the pointer lands on the device pixel under it, F12 saves
// the screen. Skips without Xvfb or the X test extension.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "desktop_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DesktopSession;
using testing_support::Image;
using testing_support::RunXdotool;
using testing_support::WaitUntil;

using Desktop = launcher_test::DesktopTest;

// Every device pixel shows as a zoom x zoom square of the window.
void ExpectWindowShows(const Image& window, const Image& device, const platform::keypad::Face& face,
                       const std::string& what) {
    const int zoom = face.zoom, left = face.screenX, top = face.screenY;
    ASSERT_GE(window.width, left + device.width * zoom) << what;
    ASSERT_GE(window.height, top + device.height * zoom) << what;
    int wrong = 0;
    for (int y = 0; y < device.height; ++y)
        for (int x = 0; x < device.width; ++x)
            for (int corner : {0, zoom - 1})
                wrong += window.At(left + x * zoom + corner, top + y * zoom + corner) != device.At(x, y);
    EXPECT_EQ(wrong, 0) << what << ": window pixels that differ from the device screen";
}

// The drag from device pixel (30, 60) to (150, 120), pointing at the middle
// of each pixel's square on the window, draws what it draws headless, and
// the window shows the device screen.
const char kDragScript[] = "press 30 60\ndrag 150 120\nrelease 150 120\nscreenshot SHOT\n";

void ExpectDragLands(DesktopSession& session, const platform::keypad::Face& face, const Image& expected,
                     const std::string& what) {
    launcher_test::PointAtPixel(session, face, 30, 60);
    session.x().ButtonDown();
    launcher_test::PointAtPixel(session, face, 150, 120);
    session.x().ButtonUp();
    Image device = session.DeviceScreen();
    ASSERT_GT(device.width, 0) << what << ": no screenshot";
    EXPECT_EQ(testing_support::DifferentPixels(device, expected), 0)
        << what << ": device pixels that differ from the same drag run headless";
    Image window;
    // The window may show the frame a moment after the program holds it.
    WaitUntil(
        [&] {
            window = session.x().Capture(session.window());
            return window.width > 0 && window.At(face.screenX + 30 * face.zoom, face.screenY + 60 * face.zoom) == 0;
        },
        std::chrono::milliseconds(5000));
    ExpectWindowShows(window, device, face, what);
}

TEST_F(Desktop, ThePointerLandsOnTheDevicePixelUnderItAtEveryZoom) {
    for (const char* profile : {"smartphone", "pocketpc"}) {
        Image expected = Headless(kDragScript, {"--profile", profile});
        ASSERT_GT(expected.width, 0);
        ASSERT_EQ(expected.At(30, 60), 0u) << profile << ": the stroke starts black";
        for (int zoom : {1, 2, 3}) {
            const std::string what = std::string(profile) + " at zoom " + std::to_string(zoom);
            DesktopSession session(server_.display(), Scratch(what));
            ASSERT_EQ(session.Start({"--profile", profile, "--scale", std::to_string(zoom)}), "") << what;
            const platform::keypad::Face face = launcher_test::FaceOf(session, profile);
            ASSERT_EQ(face.zoom, zoom) << what;
            ExpectDragLands(session, face, expected, what);
            testing_support::Outcome o = session.Stop();
            EXPECT_EQ(o.status, 0) << what << ": " << o.err;
        }
    }
}

TEST_F(Desktop, F12SavesTheScreenInThePicturesFolderAndNamesItInTheTitle) {
    DesktopSession session(server_.display(), Scratch("f12"));
    // The user's own pictures folder, named in the user-dirs file; the
    // folder the program starts in cannot be written.
    std::ofstream(session.dir() / "user" / ".config" / "user-dirs.dirs") << "# made by a test\n"
                                                                            "XDG_PICTURES_DIR=\"$HOME/Shots\"\n";
    fs::permissions(session.dir(), fs::perms::owner_read | fs::perms::owner_exec);
    ASSERT_EQ(session.Start({"--scale", "2"}), "");
    session.x().Press(0xFFC9);  // F12
    const fs::path shots = session.dir() / "user" / "Shots";
    std::string title;
    ASSERT_TRUE(WaitUntil([&] { return (title = session.x().Title(session.window())).starts_with("Saved "); }))
        << title;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(shots)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    // "Tintora 2026-12-20 08-23-34.png"
    EXPECT_EQ(name.size(), std::string("Tintora 2026-12-20 08-23-34.png").size()) << name;
    EXPECT_TRUE(name.starts_with("Tintora 2") && name.ends_with(".png")) << name;
    EXPECT_EQ(title, "Saved " + name + " - Tintora");
    Image saved = testing_support::ReadPng(files[0]);
    // The device screen itself, not the zoomed window.
    EXPECT_EQ(saved.width, 240);
    EXPECT_EQ(saved.height, 320);
    // A moment later the title is the program's again.
    EXPECT_TRUE(
        WaitUntil([&] { return session.x().Title(session.window()) == "Tintora"; }, std::chrono::milliseconds(10000)));
    fs::permissions(session.dir(), fs::perms::owner_all);
    testing_support::Outcome o = session.Stop();
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("tintora: saved the screen as " + files[0].string() + "\n"), std::string::npos) << o.out;

    // A pictures folder that cannot be made: the title says so, not "Saved".
    std::ofstream(session.dir() / "user" / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/file/Shots\"\n";
    std::ofstream(session.dir() / "user" / "file") << "a file, not a folder";
    ASSERT_EQ(session.Start({"--scale", "1"}), "");
    session.x().Press(0xFFC9);  // F12
    EXPECT_TRUE(WaitUntil([&] { return session.x().Title(session.window()).starts_with("Screenshot not saved: "); }))
        << session.x().Title(session.window());
    o = session.Stop();
    EXPECT_NE(o.err.find("tintora: cannot save the screen in " + (session.dir() / "user" / "file" / "Shots").string()),
              std::string::npos)
        << o.err;
}

// A picture that cannot be read, given on the command line or dropped: the
// title says why for a moment, then names the document again.
TEST_F(Desktop, APictureThatCannotBeOpenedIsNamedInTheTitleForAMoment) {
    DesktopSession session(server_.display(), Scratch("not-opened"));
    const fs::path bad = session.dir() / "notes.bmp";
    std::ofstream(bad) << "a shopping list, not a picture";
    ASSERT_EQ(session.Start({"--scale", "1", bad.string()}), "");
    std::string title;
    EXPECT_TRUE(WaitUntil([&] {
        return (title = session.x().Title(session.window())) ==
               "Not opened: notes.bmp: not a BMP, JPEG, PNG or GIF picture - Tintora";
    })) << title;
    EXPECT_TRUE(WaitUntil([&] { return (title = session.x().Title(session.window())) == "Tintora"; })) << title;

    const platform::keypad::Face face = launcher_test::FaceOf(session, "smartphone");
    const fs::path huge = session.dir() / "huge.bmp";
    // A small BMP whose header then claims 30000 x 30000 pixels, past the
    // picture limit.
    testing_support::WriteBmp(huge, testing_support::Filled(4, 4, 0));
    testing_support::Bytes bytes = testing_support::ReadBytes(huge);
    constexpr size_t kWidthAt = 18, kHeightAt = 22;
    for (size_t at : {kWidthAt, kHeightAt}) {
        bytes[at] = 30000 & 0xFF;
        bytes[at + 1] = 30000 >> 8;
    }
    testing_support::WriteBytes(huge, bytes);
    ASSERT_EQ(session.x().DropFile(session.window(), face.screenX + 100, face.screenY + 100, huge.string(), 20000), "");
    EXPECT_TRUE(WaitUntil([&] {
        return (title = session.x().Title(session.window())) == "Not opened: huge.bmp: too large - Tintora";
    })) << title;
    EXPECT_EQ(session.Stop().status, 0);
}

// The desktop's own files found as what is not a file: desktop.conf a FIFO
// nobody writes, the user-dirs file a link to an endless device. The window
// opens at once, F12 saves into ~/Pictures, F3 works for the session, and
// desktop.conf stays the FIFO it was.
TEST_F(Desktop, DesktopFilesThatAreNotFilesNeitherHangNorAreReplaced) {
    DesktopSession session(server_.display(), Scratch("not-files"));
    fs::create_directories(session.home());
    const fs::path conf = session.home() / "desktop.conf";
    ASSERT_EQ(mkfifo(conf.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", session.dir() / "user" / ".config" / "user-dirs.dirs");
    ASSERT_EQ(session.Start({"--scale", "1"}), "");
    session.x().Press(0xFFC9);  // F12
    EXPECT_TRUE(WaitUntil([&] { return session.x().Title(session.window()).starts_with("Saved "); }))
        << session.x().Title(session.window());
    EXPECT_EQ(session.Screenshots().size(), 1u);
    const std::pair<int, int> shown = session.x().Size(session.window());
    session.x().Press(0xFFC0);  // F3
    EXPECT_TRUE(WaitUntil([&] { return session.x().Size(session.window()) != shown; }));
    testing_support::Outcome o = session.Stop();
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("cannot read " + conf.string() + " (not a regular file)"), std::string::npos) << o.err;
    struct stat st {};
    ASSERT_EQ(lstat(conf.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace

namespace keysym {
constexpr unsigned long kControl = 0xFFE3, kEqual = 0x3D, kMinus = 0x2D, kF3 = 0xFFC0, kFour = 0x34, kFive = 0x35;
}

// The window closed by its window manager (Alt+F4) while the colour or the
// pen width chooser is up: the chooser ends as its Cancel does, so the Pen
// is the tool stored, and the next start opens on it, not on the chooser.
TEST_F(Desktop, ClosedByTheWindowManagerWithAChooserUpKeepsThePen) {
    testing_support::WindowManager manager;
    if (std::string why = manager.Start(server_.display()); !why.empty()) GTEST_SKIP() << why;
    for (unsigned long key : {keysym::kFour, keysym::kFive}) {
        SCOPED_TRACE(key == keysym::kFour ? "colour chooser" : "pen width chooser");
        DesktopSession session(server_.display(), Scratch(key == keysym::kFour ? "colour" : "width"));
        ASSERT_EQ(session.Start({}), "");
        // Managed once the manager has made it the active window.
        ASSERT_TRUE(WaitUntil([&] { return RunXdotool(server_.display(), {"getactivewindow"}).status == 0; }));
        session.x().Press(key);
        // The screenshot is taken after the key: the chooser is up by then.
        ASSERT_GT(session.DeviceScreen().width, 0);
        EXPECT_EQ(RunXdotool(server_.display(), {"key", "--clearmodifiers", "alt+F4"}).status, 0);
        testing_support::Outcome closed = session.Wait();
        EXPECT_EQ(closed.status, 0) << closed.err;
        std::string store = testing_support::ReadFile(session.home() / "settings.reg");
        EXPECT_NE(store.find("\"Tool\"=dword:00000001"), std::string::npos) << store;
    }
}

TEST_F(Desktop, ResizingZoomsTheFaceAndThePointerStillLands) {
    const Image expected = Headless(kDragScript);
    const platform::DeviceProfile profile = *platform::FindProfile("smartphone");
    platform::keypad::Keypad pad(profile);
    auto [width, height] = platform::keypad::FaceSize(profile, &pad, 1);
    DesktopSession session(server_.display(), Scratch("resize"));
    ASSERT_EQ(session.Start({"--scale", "1"}), "");
    EXPECT_EQ(session.x().Size(session.window()), std::make_pair(width, height));

    // A window a little larger than twice the face: zoom 2, centred.
    session.x().Resize(session.window(), 2 * width + 37, 2 * height + 20);
    platform::keypad::Face face;
    ASSERT_TRUE(WaitUntil([&] {
        face = launcher_test::FaceOf(session, "smartphone");
        Image window = session.x().Capture(session.window());
        // Drawn at the new size: the body colour left of the centred face.
        return face.zoom == 2 && window.width == 2 * width + 37 && window.At(5, 5) == platform::keypad::kBodyColour;
    }));
    EXPECT_EQ(face.screenX, 18);
    ExpectDragLands(session, face, expected, "after a resize to zoom 2");

    // Ctrl+plus and Ctrl+minus step the zoom; the window follows.
    auto zoomKey = [&](unsigned long key) {
        session.x().KeyDown(keysym::kControl);
        session.x().Press(key);
        session.x().KeyUp(keysym::kControl);
    };
    auto sizeAt = [&](int zoom, bool keypad = true) {
        return platform::keypad::FaceSize(profile, keypad ? &pad : nullptr, zoom);
    };
    zoomKey(keysym::kEqual);
    EXPECT_TRUE(WaitUntil([&] { return session.x().Size(session.window()) == sizeAt(3); }));
    zoomKey(keysym::kMinus);
    EXPECT_TRUE(WaitUntil([&] { return session.x().Size(session.window()) == sizeAt(2); }));

    // F3 hides the keypad at the same zoom, and the next start remembers.
    session.x().Press(keysym::kF3);
    EXPECT_TRUE(WaitUntil([&] { return session.x().Size(session.window()) == sizeAt(2, false); }));
    EXPECT_EQ(session.Stop().status, 0);
    EXPECT_EQ(testing_support::ReadFile(session.home() / "desktop.conf"), "keypad=off\n");
    ASSERT_EQ(session.Start({"--scale", "1"}), "");
    EXPECT_EQ(session.x().Size(session.window()), sizeAt(1, false));
    EXPECT_EQ(session.Stop().status, 0);
    ASSERT_EQ(session.Start({"--scale", "1", "--keypad", "on"}), "");
    EXPECT_EQ(session.x().Size(session.window()), sizeAt(1));
}

// On a screen too small for the zoom asked for, the window stays on it:
// `--scale 3` starts at the largest zoom that fits, F3 showing the keypad
// again steps the zoom down, and Ctrl+plus at the largest says so in the
// title instead of growing past the screen.
TEST(DesktopSmallScreen, TheWindowStaysOnTheScreen) {
    testing_support::XServer server;
    if (std::string why = server.Start(1600, 1200); !why.empty()) GTEST_SKIP() << why << ": no desktop test";
    const fs::path dir = testing_support::MakeTempDir("tintora-small-screen");
    const platform::DeviceProfile profile = *platform::FindProfile("smartphone");
    platform::keypad::Keypad pad(profile);
    auto sizeAt = [&](int zoom, bool keypad) {
        return platform::keypad::FaceSize(profile, keypad ? &pad : nullptr, zoom);
    };
    // At zoom 3 the phone with its keypad is taller than the screen.
    ASSERT_GT(sizeAt(3, true).second, 1200);
    ASSERT_LE(sizeAt(3, false).second, 1200 - 48);
    DesktopSession session(server.display(), dir);
    ASSERT_EQ(session.Start({"--scale", "3"}), "");
    EXPECT_EQ(session.x().Size(session.window()), sizeAt(2, true));
    EXPECT_EQ(session.Stop().status, 0);

    ASSERT_EQ(session.Start({"--scale", "3", "--keypad", "off"}), "");
    EXPECT_EQ(session.x().Size(session.window()), sizeAt(3, false));
    session.x().Press(keysym::kF3);
    EXPECT_TRUE(WaitUntil([&] { return session.x().Size(session.window()) == sizeAt(2, true); }));
    session.x().KeyDown(keysym::kControl);
    session.x().Press(keysym::kEqual);
    session.x().KeyUp(keysym::kControl);
    EXPECT_TRUE(WaitUntil([&] { return session.x().Title(session.window()).starts_with("Largest zoom"); }))
        << session.x().Title(session.window());
    EXPECT_EQ(session.x().Size(session.window()), sizeAt(2, true));
    EXPECT_EQ(session.Stop().status, 0);

    // Moved low on the screen, a window that Ctrl+plus grows downwards is
    // moved up, so its keypad stays within reach.
    ASSERT_EQ(session.Start({"--scale", "1", "--keypad", "on"}), "");
    const int low = 1200 - sizeAt(1, true).second;
    session.x().Move(session.window(), 100, low);
    EXPECT_TRUE(WaitUntil([&] { return session.x().Origin(session.window()).second == low; }));
    session.x().KeyDown(keysym::kControl);
    session.x().Press(keysym::kEqual);
    session.x().KeyUp(keysym::kControl);
    EXPECT_TRUE(WaitUntil([&] { return session.x().Size(session.window()) == sizeAt(2, true); }));
    EXPECT_TRUE(WaitUntil([&] { return session.x().Origin(session.window()).second + sizeAt(2, true).second <= 1200; }))
        << "the window's top at " << session.x().Origin(session.window()).second;
    EXPECT_EQ(session.Stop().status, 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
