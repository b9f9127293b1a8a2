// The desktop window as a phone, under Xvfb with real pointer and key
// events: the keypad presses the keys the keyboard does and holds them like
// a held key, files dropped on the window open as a second start hands them
// over, and a session recorded with --record replays headless to the same
// picture, even when the recording was cut off by a kill. In a text field
// the keypad's number keys type letters by multi-tap; the qwerty profile's
// keypad is its letter keys.
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>

#include "desktop_fixture.h"
#include "platform/user.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DesktopSession;
using testing_support::Image;
using testing_support::WaitUntil;
using DesktopPhone = launcher_test::DesktopTest;

namespace keysym {
constexpr unsigned long kReturn = 0xFF0D, kRight = 0xFF53, kDown = 0xFF54, kF1 = 0xFFBE, kF12 = 0xFFC9;
}

void Click(DesktopSession& session, const platform::keypad::Face& face, int deviceKey,
           const std::string& profile = "smartphone") {
    launcher_test::PointAtButton(session, profile, face, deviceKey);
    session.x().ButtonDown();
    session.x().ButtonUp();
}

std::string LastLine(const fs::path& file) {
    std::string text = testing_support::ReadFile(file);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

// The count of the run the recording's last line holds ("down RIGHT 12",
// "hold RIGHT 12"); 0 when it holds none.
int RunCount(const std::string& line, const std::string& verb, const std::string& key) {
    std::smatch m;
    std::regex pattern(verb + " " + key + " ([0-9]+)");
    return std::regex_match(line, m, pattern) ? std::stoi(m[1]) : 0;
}

// How often `line` occurs in `text`.
int Count(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = 0; (at = text.find(line, at)) != std::string::npos; ++at) ++n;
    return n;
}

// The recording run headless in a fresh home (as the desktop session's was),
// with `tail` after it.
testing_support::Dump Replay(const fs::path& recording, const std::string& tail, testing_support::ProgramRun& run,
                             const std::vector<std::string>& args = {}) {
    testing_support::RunResult result = run.Run(testing_support::ReadFile(recording) + tail + "dump DUMP\n", args);
    EXPECT_EQ(result.status, 0) << result.output;
    return run.LastDump();
}

// A region of a capture, to see a button change.
std::vector<uint32_t> Region(const Image& image, const platform::keypad::Face& face, int deviceKey) {
    platform::keypad::Keypad pad(*platform::FindProfile("smartphone"));
    std::vector<uint32_t> out;
    for (const platform::keypad::Button& b : pad.buttons()) {
        if (b.deviceKey != deviceKey) continue;
        for (int y = b.y * face.zoom; y < (b.y + b.height) * face.zoom; ++y)
            for (int x = b.x * face.zoom; x < (b.x + b.width) * face.zoom; ++x)
                out.push_back(image.At(face.keypadX + x, face.keypadY + y));
    }
    return out;
}

TEST_F(DesktopPhone, KeypadClicksDrawWhatTheSameKeysTypedDraw) {
    // Pen down, six steps right, four down, pen up, the Eraser, two left.
    const std::vector<std::pair<int, unsigned long>> keys = {{VK_RETURN, keysym::kReturn},
                                                             {VK_RIGHT, keysym::kRight},
                                                             {VK_RIGHT, keysym::kRight},
                                                             {VK_RIGHT, keysym::kRight},
                                                             {VK_RIGHT, keysym::kRight},
                                                             {VK_RIGHT, keysym::kRight},
                                                             {VK_RIGHT, keysym::kRight},
                                                             {VK_DOWN, keysym::kDown},
                                                             {VK_DOWN, keysym::kDown},
                                                             {VK_DOWN, keysym::kDown},
                                                             {VK_DOWN, keysym::kDown},
                                                             {VK_RETURN, keysym::kReturn},
                                                             {'3', '3'},
                                                             {VK_LEFT, 0xFF51},
                                                             {VK_LEFT, 0xFF51}};
    DesktopSession clicked(server_.display(), Scratch("clicked"));
    ASSERT_EQ(clicked.Start({"--scale", "2"}), "");
    const Image start = clicked.DeviceScreen();
    const platform::keypad::Face face = launcher_test::FaceOf(clicked, "smartphone");
    for (const auto& [deviceKey, sym] : keys) Click(clicked, face, deviceKey);
    const Image byClicks = clicked.DeviceScreen();
    EXPECT_EQ(clicked.Stop().status, 0);

    DesktopSession typed(server_.display(), Scratch("typed"));
    ASSERT_EQ(typed.Start({"--scale", "2"}), "");
    for (const auto& [deviceKey, sym] : keys) typed.x().Press(sym);
    const Image byKeys = typed.DeviceScreen();

    ASSERT_GT(byClicks.width, 0);
    EXPECT_GT(testing_support::DifferentPixels(byClicks, start), 0) << "the clicks drew nothing";
    EXPECT_EQ(testing_support::DifferentPixels(byClicks, byKeys), 0);
    EXPECT_EQ(typed.Stop().status, 0);
}

TEST_F(DesktopPhone, HoldingAKeypadArrowMovesFurtherThanAsManySingleClicks) {
    DesktopSession held(server_.display(), Scratch("held"));
    const fs::path heldRecording = held.dir() / "held.txt";
    ASSERT_EQ(held.Start({"--scale", "1", "--record", heldRecording.string()}), "");
    const platform::keypad::Face face = launcher_test::FaceOf(held, "smartphone");
    launcher_test::PointAtPixel(held, face, 10, 100);
    const Image plain = held.x().Capture(held.window());
    // Resting on a button names its desktop key; pressing it shows it pressed.
    launcher_test::PointAtButton(held, "smartphone", face, VK_RIGHT);
    Image hovered;
    EXPECT_TRUE(WaitUntil([&] {
        hovered = held.x().Capture(held.window());
        return Region(hovered, face, VK_RIGHT) != Region(plain, face, VK_RIGHT);
    }));
    held.x().ButtonDown();
    EXPECT_TRUE(WaitUntil(
        [&] { return Region(held.x().Capture(held.window()), face, VK_RIGHT) != Region(hovered, face, VK_RIGHT); }));
    // Held until it has repeated a good many times.
    ASSERT_TRUE(WaitUntil([&] { return RunCount(LastLine(heldRecording), "down", "RIGHT") >= 20; }))
        << LastLine(heldRecording);
    held.x().ButtonUp();
    int downs = 0;
    ASSERT_TRUE(WaitUntil([&] { return (downs = RunCount(LastLine(heldRecording), "hold", "RIGHT")) >= 20; }))
        << LastLine(heldRecording);
    EXPECT_EQ(held.Stop().status, 0);

    DesktopSession clicked(server_.display(), Scratch("clicks"));
    const fs::path clickedRecording = clicked.dir() / "clicks.txt";
    ASSERT_EQ(clicked.Start({"--scale", "1", "--record", clickedRecording.string()}), "");
    for (int i = 0; i < downs; ++i) Click(clicked, face, VK_RIGHT);
    auto count = [&] { return Count(testing_support::ReadFile(clickedRecording), "pad RIGHT\n"); };
    ASSERT_TRUE(WaitUntil([&] { return count() == downs; })) << count() << " of " << downs;
    EXPECT_EQ(clicked.Stop().status, 0);

    testing_support::ProgramRun fresh, heldRun, clickedRun;
    const long long startX = Replay(fs::path(), "", fresh).Number("cursorX");
    const long long heldX = Replay(heldRecording, "", heldRun).Number("cursorX");
    const long long clickedX = Replay(clickedRecording, "", clickedRun).Number("cursorX");
    EXPECT_EQ(clickedX, startX + downs) << "a click is one step";
    EXPECT_GT(heldX, clickedX) << downs << " key-downs held";
}

TEST_F(DesktopPhone, AFileDroppedOnTheWindowOpensAsAHandOverDoes) {
    DesktopSession session(server_.display(), Scratch("drop"));
    const fs::path pictures = session.dir() / "pics";
    fs::create_directories(pictures);
    constexpr uint32_t kRed = 0xCC2211;
    // A PNG, which the readers tell by what it holds.
    ASSERT_TRUE(testing_support::WritePng(pictures / "dropped.png", testing_support::Filled(100, 80, kRed)));
    std::ofstream(pictures / "bad.bmp") << "not a picture";
    const fs::path recording = session.dir() / "drop.txt";
    ASSERT_EQ(session.Start({"--scale", "2", "--record", recording.string()}), "");
    const platform::keypad::Face face = launcher_test::FaceOf(session, "smartphone");
    const int x = face.screenX + 120 * face.zoom, y = face.screenY + 150 * face.zoom;

    const Image before = session.DeviceScreen();
    ASSERT_EQ(session.x().DropFile(session.window(), x, y, (pictures / "bad.bmp").string(), 20000), "");
    // A file that cannot be read changes nothing.
    EXPECT_EQ(testing_support::DifferentPixels(session.DeviceScreen(), before), 0);

    ASSERT_EQ(session.x().DropFile(session.window(), x, y, (pictures / "dropped.png").string(), 20000), "");
    const Image after = session.DeviceScreen();
    ASSERT_GT(after.width, 0);
    // The picture sits at the client area's top-left, below the title strip.
    EXPECT_EQ(after.At(10, 40), kRed);
    EXPECT_EQ(session.Stop().status, 0);

    // The recording holds both drops as the paths they were.
    const std::string recorded = testing_support::ReadFile(recording);
    EXPECT_NE(recorded.find("open " + (pictures / "bad.bmp").string() + "\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("open " + (pictures / "dropped.png").string() + "\n"), std::string::npos) << recorded;
    // Replayed, the drop opens what a start with that path opens.
    testing_support::ProgramRun replay, started;
    testing_support::Dump dropped = Replay(recording, "", replay);
    testing_support::RunResult result = started.Run("dump DUMP\n", {(pictures / "dropped.png").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(dropped.Text("documentPath"), started.LastDump().Text("documentPath"));
    EXPECT_EQ(dropped.Number("pictureWidth"), 100);
    // A picture handed over has no document path yet: the title names none.
    EXPECT_EQ(dropped.Text("documentPath"), "null");
}

TEST_F(DesktopPhone, ARecordedSessionReplaysHeadlessToTheSamePictureByteForByte) {
    DesktopSession session(server_.display(), Scratch("record"));
    const fs::path recording = session.dir() / "session.txt";
    ASSERT_EQ(session.Start({"--scale", "2", "--record", recording.string()}), "");
    const platform::keypad::Face face = launcher_test::FaceOf(session, "smartphone");
    // Keys, a key held until it repeats, keypad clicks and a stylus stroke,
    // then Save, which asks for a name; Save again in that dialog.
    session.x().Press(keysym::kReturn);
    session.x().KeyDown(keysym::kRight);
    ASSERT_TRUE(WaitUntil([&] { return RunCount(LastLine(recording), "down", "RIGHT") >= 5; })) << LastLine(recording);
    session.x().KeyUp(keysym::kRight);
    Click(session, face, VK_DOWN);
    Click(session, face, VK_DOWN);
    Click(session, face, VK_RETURN);
    launcher_test::PointAtPixel(session, face, 20, 200);
    session.x().ButtonDown();
    launcher_test::PointAtPixel(session, face, 90, 170);
    session.x().ButtonUp();
    session.x().Press(keysym::kF1);
    session.x().Press(keysym::kF1);
    const fs::path saved = session.home() / "device" / "My Documents" / "My Pictures" / "Image.bmp";
    ASSERT_TRUE(WaitUntil([&] { return session.x().Title(session.window()) == "Image.bmp - Tintora"; }));
    EXPECT_EQ(session.Stop().status, 0);

    testing_support::ProgramRun replay;
    testing_support::Dump dump = Replay(recording, "", replay);
    EXPECT_EQ(dump.Text("documentPath"), "\\My Documents\\My Pictures\\Image.bmp");
    const std::vector<uint8_t> desktop = testing_support::ReadBytes(saved);
    ASSERT_FALSE(desktop.empty());
    EXPECT_EQ(testing_support::ReadBytes(replay.DeviceFile("\\My Documents\\My Pictures\\Image.bmp")), desktop);
}

TEST_F(DesktopPhone, TheKeypadTypesANameByMultiTapAndTheRecordingKeepsItsPause) {
    // What Save File As shows once the c is kept: the name typed on its own.
    const Image kept = Headless("key SOFT1\nkey BACK 5\ntype c\nscreenshot SHOT\n");
    DesktopSession session(server_.display(), Scratch("multitap"));
    const fs::path recording = session.dir() / "name.txt";
    ASSERT_EQ(session.Start({"--scale", "1", "--record", recording.string()}), "");
    const platform::keypad::Face face = launcher_test::FaceOf(session, "smartphone");
    // Save asks for a name; the keypad's Back clears the suggested one.
    session.x().Press(keysym::kF1);
    for (int i = 0; i < 5; ++i) Click(session, face, VK_ESCAPE);
    for (int i = 0; i < 3; ++i) Click(session, face, '2');
    // The pause after c: the letter stops being marked once it is kept.
    EXPECT_TRUE(WaitUntil([&] { return testing_support::DifferentPixels(session.DeviceScreen(), kept) == 0; }));
    Click(session, face, '2');
    Click(session, face, '8');
    // The keyboard's 2 is a 2.
    session.x().Press('2');
    session.x().Press(keysym::kF1);
    const fs::path saved = session.home() / "device" / "My Documents" / "My Pictures" / "cat2.bmp";
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(saved); })) << testing_support::ReadFile(recording);
    EXPECT_EQ(session.Stop().status, 0);

    const std::string text = testing_support::ReadFile(recording);
    EXPECT_EQ(Count(text, "\npad 2\n"), 4) << text;
    EXPECT_EQ(Count(text, "\nsleep 1000\npad 2\n"), 1) << text;
    testing_support::ProgramRun replay;
    EXPECT_EQ(Replay(recording, "", replay).Text("documentPath"), "\\My Documents\\My Pictures\\cat2.bmp");
}

TEST_F(DesktopPhone, TheQwertyKeypadIsItsLetterKeys) {
    const std::string profile = "smartphone-qwerty";
    DesktopSession session(server_.display(), Scratch("qwerty"));
    const fs::path recording = session.dir() / "qwerty.txt";
    ASSERT_EQ(session.Start({"--profile", profile, "--scale", "1", "--record", recording.string()}), "");
    const platform::keypad::Face face = launcher_test::FaceOf(session, profile);
    // R picks the toolbox cell labelled R, the Eraser; then W, E and T
    // type a name in Save File As.
    Click(session, face, 'R', profile);
    session.x().Press(keysym::kF1);
    for (int i = 0; i < 5; ++i) Click(session, face, VK_ESCAPE, profile);
    for (int key : {'W', 'E', 'T'}) Click(session, face, key, profile);
    Click(session, face, VK_F1, profile);
    const fs::path saved = session.home() / "device" / "My Documents" / "My Pictures" / "wet.bmp";
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(saved); })) << testing_support::ReadFile(recording);
    EXPECT_EQ(session.Stop().status, 0);

    const std::string text = testing_support::ReadFile(recording);
    EXPECT_EQ(Count(text, "\npad R\n"), 1) << text;
    testing_support::ProgramRun replay;
    testing_support::Dump dump = Replay(recording, "", replay, {"--profile", profile});
    EXPECT_EQ(dump.Number("tool"), 2);
    EXPECT_EQ(dump.Text("documentPath"), "\\My Documents\\My Pictures\\wet.bmp");
}

TEST_F(DesktopPhone, ARecordingCutOffByAKillReplaysToItsLastInput) {
    DesktopSession session(server_.display(), Scratch("killed"));
    const fs::path recording = session.dir() / "cut.txt";
    ASSERT_EQ(session.Start({"--scale", "1", "--record", recording.string()}), "");
    // An unsaved stroke, its pen still down, the arrow still held when the
    // program dies.
    session.x().Press(keysym::kReturn);
    session.x().Press(keysym::kDown, 3);
    session.x().KeyDown(keysym::kRight);
    ASSERT_TRUE(WaitUntil([&] { return RunCount(LastLine(recording), "down", "RIGHT") >= 8; })) << LastLine(recording);
    // Another key ends the arrow's repeats; F12 shows what the program holds.
    const Image last = session.DeviceScreen();
    session.Kill();
    session.x().KeyUp(keysym::kRight);
    ASSERT_GT(last.width, 0);
    EXPECT_GE(RunCount(LastLine(recording), "down", "RIGHT"), 8) << LastLine(recording);

    testing_support::ProgramRun replay;
    const fs::path shot = replay.File("replayed.png");
    Replay(recording, "screenshot " + shot.string() + "\n", replay);
    EXPECT_EQ(testing_support::DifferentPixels(testing_support::ReadPng(shot), last), 0);
}

}  // namespace
