// Undo and redo in the desktop window, under Xvfb with real key and pointer
// events: the title marks unsaved work with "*", Ctrl+Z, Ctrl+Y,
// Ctrl+Shift+Z and the keypad's Undo and Redo move through the history, and
// the recording of the session replays headless to the same screen.
#include "desktop_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DesktopSession;
using testing_support::WaitUntil;
using DesktopHistory = launcher_test::DesktopTest;

namespace keysym {
// The letters are the unshifted keysyms; Ctrl+Shift+Z is sent as Shift held down and then kZ.
constexpr unsigned long kReturn = 0xFF0D, kRight = 0xFF53, kDown = 0xFF54, kF1 = 0xFFBE, kControl = 0xFFE3,
                        kShift = 0xFFE1, kY = 0x79, kZ = 0x7A;
}

TEST_F(DesktopHistory, TheTitleMarksUnsavedWorkAndTheKeysAndTheKeypadTakeItBackAndDoItAgain) {
    DesktopSession session(server_.display(), Scratch("history"));
    const fs::path recording = session.dir() / "history.txt";
    ASSERT_EQ(session.Start({"--scale", "1", "--record", recording.string()}), "");
    testing_support::XClient& x = session.x();
    // Polls, because the window handles a key some time after it is sent. Each call also holds the
    // test back until the last step has taken effect. A title that never comes fails the test
    // without ending it, and `now` keeps the last one read for the message.
    auto titleBecomes = [&](const std::string& title) {
        std::string now;
        EXPECT_TRUE(WaitUntil([&] { return (now = x.Title(session.window())) == title; })) << now << " for " << title;
    };
    // Keys go down in the order given and up in reverse, so Shift is already held when Z arrives
    // and is let go after it.
    auto withCtrl = [&](std::initializer_list<unsigned long> keys) {
        x.KeyDown(keysym::kControl);
        for (unsigned long key : keys) x.KeyDown(key);
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) x.KeyUp(*key);
        x.KeyUp(keysym::kControl);
    };
    const platform::keypad::Face face = launcher_test::FaceOf(session, "smartphone");
    auto click = [&](int deviceKey) {
        launcher_test::PointAtButton(session, "smartphone", face, deviceKey);
        x.ButtonDown();
        x.ButtonUp();
    };

    titleBecomes("Tintora");
    // One stroke: pen down, four steps right, pen up. A single undo clears the mark again, so the
    // stroke counts as one step.
    x.Press(keysym::kReturn);
    x.Press(keysym::kRight, 4);
    x.Press(keysym::kReturn);
    titleBecomes("*Tintora");
    withCtrl({keysym::kZ});
    titleBecomes("Tintora");
    withCtrl({keysym::kShift, keysym::kZ});
    titleBecomes("*Tintora");
    // Save asks for a name; Save in that dialog.
    x.Press(keysym::kF1);
    x.Press(keysym::kF1);
    titleBecomes("Image.bmp - Tintora");
    x.Press(keysym::kReturn);
    x.Press(keysym::kDown, 3);
    x.Press(keysym::kReturn);
    titleBecomes("*Image.bmp - Tintora");
    // Undoing the second stroke returns to the picture as saved, so the mark goes while the name
    // stays.
    click('Z');
    titleBecomes("Image.bmp - Tintora");
    click('Y');
    titleBecomes("*Image.bmp - Tintora");
    withCtrl({keysym::kZ});
    titleBecomes("Image.bmp - Tintora");
    withCtrl({keysym::kY});
    titleBecomes("*Image.bmp - Tintora");
    const testing_support::Image shown = session.DeviceScreen();
    EXPECT_EQ(session.Stop().status, 0);

    const std::string recorded = testing_support::ReadFile(recording);
    testing_support::ProgramRun replay;
    const std::string shot = replay.File("shot.png").string();
    testing_support::RunResult result = replay.Run(recorded + "screenshot " + shot + "\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output << recorded;
    EXPECT_EQ(testing_support::DifferentPixels(testing_support::ReadPng(shot), shown), 0);
    // The strokes left in the history: 1, 0, 1 before the save, then 2, 1, 2, 1, 2 after it.
    // Saving keeps the earlier step, and the second stroke, redone last, leaves the picture
    // modified.
    EXPECT_EQ(replay.LastDump().Number("undoSteps"), 2);
    EXPECT_TRUE(replay.LastDump().Flag("modified"));
}

}  // namespace
