// The SDL2 backend in a real X server (Xvfb), driven with real key and
// pointer events through the XTEST extension: what the window shows is the
// device screen, the pointer lands on the device pixel under it, F12 saves
// the screen. Skips without Xvfb or the X test extension.
#include <gtest/gtest.h>

#include <fstream>

#include "desktop_session.h"
#include "platform/backend/keypad/keypad.h"
#include "support/platform/test_device.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using launcher_test::DesktopSession;
using launcher_test::WaitFor;
using testing_support::WindowImage;

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string why = server_.Start(1280, 1700); !why.empty()) GTEST_SKIP() << why << ": no desktop test";
        dir_ = testing_support::MakeTempDir("tintora-desktop");
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    fs::path Scratch(const std::string& name) {
        fs::create_directories(dir_ / name);
        return dir_ / name;
    }
    // The device screen of a headless run of `script` (which ends with a
    // screenshot to SHOT).
    WindowImage Headless(const std::string& name, const std::string& script, const std::vector<std::string>& args) {
        testing_support::ProgramRun run;
        std::string text = script;
        const std::string shot = run.File("shot.png").string();
        text.replace(text.find("SHOT"), 4, shot);
        testing_support::RunResult result = run.Run(text, args);
        EXPECT_EQ(result.status, 0) << name << ": " << result.output;
        return launcher_test::ReadPng(shot);
    }

    testing_support::XServer server_;
    fs::path dir_;
};

// Where the screen and keypad sit in a window of the size the capture has,
// by the layout the backends share.
platform::keypad::Face FaceOf(const std::string& profile, const WindowImage& window, bool keypad = true) {
    platform::DeviceProfile p = *platform::FindProfile(profile);
    platform::keypad::Keypad pad(p);
    return platform::keypad::FitFace(p, keypad ? &pad : nullptr, window.width, window.height);
}

// Every device pixel shows as a zoom x zoom square of the window.
void ExpectWindowShows(const WindowImage& window, const WindowImage& device, const platform::keypad::Face& face,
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

TEST_F(Desktop, ThePointerLandsOnTheDevicePixelUnderItAtEveryZoom) {
    // A drag from device pixel (30, 60) to (150, 120), pointing at the
    // middle of each pixel's square on the window.
    const std::string script = "press 30 60\ndrag 150 120\nrelease 150 120\nscreenshot SHOT\n";
    for (const char* profile : {"smartphone", "pocketpc"}) {
        WindowImage expected = Headless(profile, script, {"--profile", profile});
        ASSERT_GT(expected.width, 0);
        ASSERT_EQ(expected.At(30, 60), 0u) << profile << ": the stroke starts black";
        for (int zoom : {1, 2, 3}) {
            const std::string what = std::string(profile) + " at zoom " + std::to_string(zoom);
            DesktopSession session(server_.display(), Scratch(what));
            ASSERT_EQ(session.Start({"--profile", profile, "--scale", std::to_string(zoom)}), "") << what;
            const platform::keypad::Face face = FaceOf(profile, session.x().Capture(session.window()));
            ASSERT_EQ(face.zoom, zoom) << what;
            auto at = [&](int x, int y) {
                session.x().MoveTo(session.window(), face.screenX + x * zoom + zoom / 2,
                                   face.screenY + y * zoom + zoom / 2);
            };
            at(30, 60);
            session.x().ButtonDown();
            at(150, 120);
            session.x().ButtonUp();
            WindowImage device = session.DeviceScreen();
            ASSERT_GT(device.width, 0) << what << ": no screenshot";
            int differ = 0;
            for (size_t i = 0; i < device.pixels.size(); ++i) differ += device.pixels[i] != expected.pixels[i];
            EXPECT_EQ(differ, 0) << what << ": device pixels that differ from the same drag run headless";
            WindowImage window;
            // The window may show the frame a moment after the program holds it.
            WaitFor([&] {
                window = session.x().Capture(session.window());
                return window.width > 0 && window.At(face.screenX + 30 * zoom, face.screenY + 60 * zoom) == 0;
            }, 5000);
            ExpectWindowShows(window, device, face, what);
            launcher_test::Outcome o = session.Stop();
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
    ASSERT_TRUE(WaitFor([&] { return (title = session.x().Title(session.window())).starts_with("Saved "); }))
        << title;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(shots)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    // "Tintora 2026-12-20 08-23-34.png"
    EXPECT_EQ(name.size(), std::string("Tintora 2026-12-20 08-23-34.png").size()) << name;
    EXPECT_TRUE(name.starts_with("Tintora 2") && name.ends_with(".png")) << name;
    EXPECT_EQ(title, "Saved " + name + " - Tintora");
    WindowImage saved = launcher_test::ReadPng(files[0]);
    // The device screen itself, not the zoomed window.
    EXPECT_EQ(saved.width, 240);
    EXPECT_EQ(saved.height, 320);
    // A moment later the title is the program's again.
    EXPECT_TRUE(WaitFor([&] { return session.x().Title(session.window()) == "Tintora"; }, 10000));
    fs::permissions(session.dir(), fs::perms::owner_all);
    launcher_test::Outcome o = session.Stop();
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("tintora: saved the screen as " + files[0].string() + "\n"), std::string::npos) << o.out;
}

}  // namespace
