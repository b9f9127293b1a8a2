// The headless backend on its own (what a script turns into, when it hands
// input out) and driving a small window of its own through the real message
// loop, with screenshots read back through libpng.
#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/internal/windowing.h"
#include "platform/windows.h"
#include "support/platform/test_device.h"

namespace {

using Kind = platform::InputEvent::Kind;
using testing_support::TestDevice;

// Polls until End, which is not part of the result. A false NextEvent only means that this turn
// brought no input, as when a sleep starts or another source was served, so it asks again. Such
// turns count towards the 1000 too, so a script that never ends fails the test here.
std::vector<platform::InputEvent> Drain(platform::HeadlessBackend& backend) {
    std::vector<platform::InputEvent> events;
    for (int guard = 0; guard < 1000; ++guard) {
        platform::InputEvent e;
        if (!backend.NextEvent(e, -1)) continue;
        if (e.kind == Kind::End) return events;
        events.push_back(e);
    }
    ADD_FAILURE() << "no End";
    return events;
}

std::string Describe(const platform::InputEvent& e) {
    // Indexed by the numeric value of Kind, so the texts must stay in the order of its
    // enumerators; a kind added in the middle needs its text at the same place.
    const char* names[] = {"down", "up", "press", "drag", "release", "open", "end"};
    std::string s = names[int(e.kind)];
    if (e.kind == Kind::KeyDown || e.kind == Kind::KeyUp) {
        s += " " + std::to_string(e.key);
        // A zero ch is a key that types nothing and leaves no quotes. The character goes through
        // UTF-8 so that 'é' compares equal to the literal in the expected texts.
        if (e.ch) s += " '" + platform::WideToUtf8(std::u16string(1, e.ch)) + "'";
        if (e.repeat) s += " repeat";
        if (e.shift) s += " shift";
        if (e.ctrl) s += " ctrl";
    } else if (e.kind == Kind::Open) {
        s += " " + e.path;
    } else {
        // Only the stylus kinds are meant to get here; an End would print coordinates as well, but
        // Drain never passes one on.
        s += " " + std::to_string(e.x) + "," + std::to_string(e.y);
    }
    return s;
}

// Each script gets a device of its own, so a key or modifier still held at the end of one case
// can't colour the next. The error is looked at after draining because a bad line is reported when
// the script reaches it.
std::vector<std::string> EventsOf(const std::string& script) {
    TestDevice device;
    device.input().AddScript(script, "t");
    std::vector<std::string> out;
    for (const auto& e : Drain(device.input())) out.push_back(Describe(e));
    EXPECT_EQ(device.input().error(), "");
    return out;
}

// A count means two things here. "key 5 2" is two separate presses, each with its own up and no
// repeat, while "hold UP 3" is one press: a first down, two repeats, one up. The repeat mark
// depends on whether the key is already down, so after "up RIGHT" the next "down RIGHT" is a fresh
// one. Characters come with the down and not with the up.
TEST(HeadlessBackend, ScriptLinesBecomeEvents) {
    const struct {
        const char* script;
        std::vector<std::string> events;
    } cases[] = {
        {"key LEFT", {"down 37", "up 37"}},
        {"key 5 2", {"down 53 '5'", "up 53", "down 53 '5'", "up 53"}},
        {"key B", {"down 66 'b'", "up 66"}},
        {"down RIGHT\ndown RIGHT\ndown RIGHT\nup RIGHT\ndown RIGHT",
         {"down 39", "down 39 repeat", "down 39 repeat", "up 39", "down 39"}},
        {"hold UP 3", {"down 38", "down 38 repeat", "down 38 repeat", "up 38"}},
        {"type aZ 1#",
         {"down 65 'a'", "up 65", "down 90 'Z' shift", "up 90 shift", "down 32 ' '", "up 32", "down 49 '1'", "up 49",
          "down 0 '#'", "up 0"}},
        {"type é", {"down 0 'é'", "up 0"}},
        {"tap 3 4\npress 5 6\ndrag 7 8\nrelease 9 10",
         {"press 3,4", "release 3,4", "press 5,6", "drag 7,8", "release 9,10"}},
        {"# nothing\n\n  \nkey ENTER # centre\n", {"down 13", "up 13"}},
        {"down RIGHT 3\nup RIGHT", {"down 39", "down 39 repeat", "down 39 repeat", "up 39"}},
        {"key SPACE", {"down 32 ' '", "up 32"}},
        // Held modifiers work as on a keyboard: Ctrl types nothing, Shift capitals.
        {"down 17\nkey A\nup 17", {"down 17 ctrl", "down 65 ctrl", "up 65 ctrl", "up 17"}},
        {"down 16\nkey A\nkey 4\nup 16",
         {"down 16 shift", "down 65 'A' shift", "up 65 shift", "down 52 '4' shift", "up 52 shift", "up 16"}},
        {"open \\My Documents\\a b.bmp\nopen /tmp/x.jpg", {"open \\My Documents\\a b.bmp", "open /tmp/x.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(EventsOf(c.script), c.events);
    }
}

TEST(HeadlessBackend, QueuedEventsComeBeforeTheScriptAndEndFollows) {
    TestDevice device;
    // Added before the queued input on purpose: SOFT1, code 112, must still come out last, which
    // shows that the order of the calls doesn't decide between queue and script.
    device.input().AddScript("key SOFT1", "t");
    device.input().QueueKey('7');
    device.input().QueueTap(1, 2);
    device.input().QueueText(u"x");
    std::vector<std::string> out;
    for (const auto& e : Drain(device.input())) out.push_back(Describe(e));
    EXPECT_EQ(out, (std::vector<std::string>{"down 55 '7'", "up 55", "press 1,2", "release 1,2", "down 88 'x'", "up 88",
                                             "down 112", "up 112"}));
    platform::InputEvent e;
    // Drain has already taken one End. Asking again yields End once more, so a caller that polls
    // past the end gets an answer and no stale input.
    ASSERT_TRUE(device.input().NextEvent(e, -1));
    EXPECT_EQ(e.kind, Kind::End);
}

TEST(HeadlessBackend, HandlerCommandsAndTheirFailures) {
    TestDevice device;
    std::vector<std::string> calls;
    // The returned text is the verdict: empty means the command succeeded, anything else is the
    // reason it failed and stops the script. The argument is the whole rest of the line, so "p
    // q.bmp" arrives in one piece.
    device.device().SetAutomationHandler([&](std::string_view command, std::string_view argument) -> std::string {
        calls.push_back(std::string(command) + "(" + std::string(argument) + ")");
        return argument == "bad.json" ? "disk full" : "";
    });
    device.input().AddScript("dump a.json\npicture p q.bmp\ndump bad.json\nquit", "s.txt");
    // The commands run inside NextEvent while Drain polls, so the calls are recorded although no
    // input event comes out.
    EXPECT_TRUE(Drain(device.input()).empty());
    EXPECT_EQ(calls, (std::vector<std::string>{"dump(a.json)", "picture(p q.bmp)", "dump(bad.json)"}));
    // Made up of script name, line number, command and the handler's own text, in that order.
    EXPECT_EQ(device.input().error(), "s.txt:3: dump: disk full");
}

TEST(HeadlessBackend, QuitEndsTheScript) {
    TestDevice device;
    int quits = 0;
    device.device().SetAutomationHandler([&](std::string_view command, std::string_view) -> std::string {
        if (command == "quit") ++quits;
        return "";
    });
    device.input().AddScript("quit\nkey LEFT", "t");
    // Empty because the key after the quit is dropped, and the quit itself goes to the handler and
    // not into the events.
    EXPECT_TRUE(Drain(device.input()).empty());
    EXPECT_EQ(quits, 1);
    // Ending by quit is a normal end; unlike a failed command it leaves no error behind.
    EXPECT_FALSE(device.input().failed());
}

TEST(HeadlessBackend, SleepServesOtherSourcesAndHandsOutNothing) {
    TestDevice device;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int served = 0;
    // Takes the one byte out of the pipe. Left unread, it would keep the descriptor readable and
    // the source could be served again, spoiling the count of one.
    device.device().AddIoSource(fds[0], [&] {
        char c;
        ASSERT_EQ(read(fds[0], &c, 1), 1);
        ++served;
    });
    device.input().AddScript("sleep 300\nkey UP", "t");
    platform::InputEvent e;
    EXPECT_FALSE(device.input().NextEvent(e, -1));  // the sleep starts
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_FALSE(device.input().NextEvent(e, -1));  // the source ran: the loop gets its turn
    EXPECT_EQ(served, 1);
    // 50 ms is well short of what remains of the 300 ms sleep, so the wait runs out first and the
    // script stays where it is.
    EXPECT_FALSE(device.input().NextEvent(e, 50));  // a bounded wait gives up
    // With no limit on the wait, this call lasts for the rest of the sleep and comes back with the
    // key that follows it.
    ASSERT_TRUE(device.input().NextEvent(e, -1));
    EXPECT_EQ(e.kind, Kind::KeyDown);
    // The clock was started after the sleep had begun, so slightly less than 300 ms may be
    // measured; 250 leaves room for that and still proves that serving the source did not cut the
    // sleep short.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    // Unregistered before the descriptor is closed, so the device is not left watching a closed
    // number that the system may hand out again.
    device.device().RemoveIoSource(fds[0]);
    close(fds[0]);
    close(fds[1]);
}

// An await holds the script as a sleep does until its file appears; one
// whose file never comes stops the run at its line once its time is up.
TEST(HeadlessBackend, AwaitHoldsTheScriptUntilItsFileAppearsOrItsTimeIsUp) {
    TestDevice device;
    const std::filesystem::path go = testing_support::MakeTempDir("tintora-await") / "go";
    // The first limit, a minute, is far longer than the test needs, so only the file can end that
    // await. The second file is never made, so there only the 100 ms can.
    device.input().AddScript("await 60000 " + go.string() + "\nkey UP\nawait 100 " + go.string() + ".never\nkey DOWN",
                             "a.txt");
    platform::InputEvent e;
    EXPECT_FALSE(device.input().NextEvent(e, -1));  // the await starts
    EXPECT_FALSE(device.input().NextEvent(e, 30));  // nothing yet
    // An empty file is enough: the await looks for the name, not for any content.
    std::ofstream(go) << "";
    ASSERT_TRUE(device.input().NextEvent(e, -1));
    EXPECT_EQ(e.kind, Kind::KeyDown);
    EXPECT_EQ(e.key, VK_UP);
    // Taken while the UP's key-up is still to come, so before the second await starts. Its full
    // 100 ms therefore lie inside the measured span and the lower bound needs no slack.
    const auto start = std::chrono::steady_clock::now();
    std::vector<platform::InputEvent> rest = Drain(device.input());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    ASSERT_EQ(rest.size(), 1u);  // the UP's key-up; the DOWN never comes
    EXPECT_EQ(Describe(rest[0]), "up 38");
    EXPECT_EQ(device.input().error(), "a.txt:3: await: '" + go.string() + ".never' did not appear in 100 ms");
    std::filesystem::remove_all(go.parent_path());
}

// A window that fills itself with one colour and records what reaches it.
struct Recorder {
    // One text for each recorded message in order of arrival, such as "key 55" or "command 111".
    std::vector<std::string> seen;
};
// The window procedure is a plain function with no object of its own, so it finds the running
// test's recorder here. It is used without a null check, so it must be set whenever key,
// character, command or stylus messages can arrive.
Recorder* g_recorder = nullptr;
// Read back from a PNG this is 0x0AC81E, with red on top; a COLORREF holds red in its lowest byte,
// so the two forms can't be compared directly.
constexpr COLORREF kFill = RGB(10, 200, 30);
// Key 5 draws a 4 x 3 mark straight to the window, which its paint never
// draws: a stale pixel for the screen-truth check to find.
constexpr COLORREF kMark = RGB(200, 10, 30);
// Right and bottom are exclusive: 14 - 10 by 13 - 10 is 4 x 3, the 12 pixels that the screen-truth
// error has to count.
constexpr RECT kMarkRect = {10, 10, 14, 13};

LRESULT RecorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
            g_recorder->seen.push_back("key " + std::to_string(wParam));
            if (wParam == '5') {
                // Drawing through GetDC invalidates nothing, so no WM_PAINT follows that would
                // cover the mark again.
                HDC dc = GetDC(window);
                HBRUSH brush = CreateSolidBrush(kMark);
                FillRect(dc, &kMarkRect, brush);
                DeleteObject(brush);
                ReleaseDC(window, dc);
            }
            return 0;
        case WM_CHAR: g_recorder->seen.push_back("char " + std::string(1, char(wParam))); return 0;
        case WM_COMMAND: g_recorder->seen.push_back("command " + std::to_string(LOWORD(wParam))); return 0;
        case WM_LBUTTONDOWN:
            g_recorder->seen.push_back("stylus " + std::to_string(GET_X_LPARAM(lParam)) + "," +
                                       std::to_string(GET_Y_LPARAM(lParam)));
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint also clears the window's update region; without it WM_PAINT would keep
            // coming and the message loop would find no rest.
            HDC dc = BeginPaint(window, &ps);
            RECT client;
            GetClientRect(window, &client);
            HBRUSH brush = CreateSolidBrush(kFill);
            FillRect(dc, &client, brush);
            DeleteObject(brush);
            EndPaint(window, &ps);
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

struct Png {
    int width = 0;
    int height = 0;
    // Row after row from the top without padding, so the pixel at x, y is at y * width + x.
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

// Uses libpng's two-step reading: the first call reads the header and fills in the size, the
// second converts the pixels to the format set in between. A file that is absent or broken gives
// no value at either step.
std::optional<Png> ReadPng(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE depends on the format, so the buffer can only be sized once that is set; RGB
    // takes three bytes a pixel.
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
    Png png{int(image.width), int(image.height), {}};
    // Packs three bytes into one number: 0x0A, 0xC8, 0x1E become 0x0AC81E.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) png.pixels.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return png;
}

// Gives each test a focused Recorder window on a fresh device. A test adds its script, calls Loop,
// which returns when the run is over, and then looks at the recorder and the device's error.
class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the window exists, because creating and showing it can already call
        // RecorderProc.
        g_recorder = &recorder_;
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecorderProc;
        wc.lpszClassName = u"Recorder";
        ASSERT_TRUE(RegisterClassW(&wc));
        window_ = CreateWindowExW(0, u"Recorder", u"Rec", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(window_);
        // Key messages go to the window with the focus; without it the script's keys would not be
        // recorded.
        SetFocus(window_);
    }
    void TearDown() override { g_recorder = nullptr; }

    int Loop() {
        MSG msg;
        // GetMessageW gives 0 for WM_QUIT and -1 for an error, and either must end the loop, hence
        // the comparison with 0.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            // Turns key messages into WM_CHAR; the "char" records depend on this call.
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return int(msg.wParam);
    }

    TestDevice device_;
    Recorder recorder_;
    HWND window_ = nullptr;
};

TEST_F(HeadlessRun, ScriptDrivesTheWindowAndABadLineStopsIt) {
    std::filesystem::path shot = device_.home() / "first.png";
    std::filesystem::path never = device_.home() / "never.png";
    device_.input().AddScript(
        "key 7\ntype ok\ntap 20 100\nscreenshot " + shot.string() + "\nbogus 1\nkey 8\nscreenshot " + never.string(),
        "drive.txt");
    Loop();

    EXPECT_EQ(device_.input().error(), "drive.txt:5: unknown command 'bogus'");
    // At least the key 7, the two typed characters and the tap. The exact number is left open
    // because typing also brings key-downs, and key 7 a character of its own.
    ASSERT_GE(recorder_.seen.size(), 4u);
    EXPECT_EQ(recorder_.seen[0], "key 55");
    std::vector<std::string> rest(recorder_.seen.begin() + 1, recorder_.seen.end());
    EXPECT_NE(std::find(rest.begin(), rest.end(), "char o"), rest.end());
    EXPECT_NE(std::find(rest.begin(), rest.end(), "char k"), rest.end());
    EXPECT_EQ(std::find(rest.begin(), rest.end(), "key 56"), rest.end());
    // The tap is the last input before the bad line. Its coordinates are relative to the window,
    // whose place is left to the system, so only the kind is checked.
    EXPECT_TRUE(recorder_.seen.back().starts_with("stylus ")) << recorder_.seen.back();
    EXPECT_FALSE(std::filesystem::exists(never));

    std::optional<Png> png = ReadPng(shot);
    ASSERT_TRUE(png);
    platform::ScreenImage screen = platform::ComposeScreen();
    EXPECT_EQ(png->width, screen.width);
    EXPECT_EQ(png->height, screen.height);
    // Given both ends of both ranges, std::equal also fails on different lengths. Nothing after
    // the screenshot draws, so the screen composed now must still match it.
    EXPECT_TRUE(std::equal(png->pixels.begin(), png->pixels.end(), screen.pixels.begin(), screen.pixels.end()));
    // Two equal but blank pictures would pass the comparison above; this asks for the window's own
    // fill in the shot.
    EXPECT_GT(std::count(png->pixels.begin(), png->pixels.end(), 0x0AC81Eu), 1000);
}

// Eleven items and a separator: the first nine take number keys, the last
// two only Down and Enter.
TEST_F(HeadlessRun, MenuPicksItemsByTheirTextsInTheLiveMenu) {
    constexpr int kItems = 11;
    constexpr UINT kFirstCommand = 100;
    HMENU popup = CreatePopupMenu();
    std::vector<std::u16string> texts;
    for (int i = 1; i <= kItems; ++i) texts.push_back(u"Item " + platform::Utf8ToWide(std::to_string(i)));
    // Item i gets command 100 + i, so "Item 11" must arrive as 111. The separator after the third
    // moves "Item 4" to the fifth place, so a pick that simply counted places would miss it.
    for (int i = 1; i <= kItems; ++i) {
        AppendMenuW(popup, MF_STRING, kFirstCommand + i, texts[size_t(i - 1)].c_str());
        if (i == 3) AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    }
    const platform::user::SoftKey keys[] = {{1, u"Left", nullptr}, {0, u"Menu", popup}};
    ASSERT_TRUE(platform::user::CreateSoftKeyBar(window_, keys));
    device_.input().AddScript(
        "menu \"Item 11\"\nmenu \"Item 10\"\nmenu \"Item 4\"\nmenu \"Item 12\"\nkey 8", "menu.txt");
    Loop();

    EXPECT_EQ(device_.input().error(), "menu.txt:4: menu: no item 'Item 12' on the open menu");
    // Comparing the whole list also shows that the keys which work the menu never reach the window
    // as key-downs, and that "key 8" after the failing line is not run.
    EXPECT_EQ(recorder_.seen, (std::vector<std::string>{"command 111", "command 110", "command 104"}));
    DestroyMenu(popup);
}

TEST_F(HeadlessRun, ScreenTruthStopsAtTheFirstLineWhoseScreenARepaintWouldNotShow) {
    const std::filesystem::path folder = device_.home() / "truth";
    device_.input().CheckScreenTruth(folder);
    device_.input().AddScript("key 7\ntap 20 100\nkey 5\nkey 8", "truth.txt");
    Loop();

    const std::string& error = device_.input().error();
    const std::string prefix =
        "truth.txt:3: screen truth: 12 pixels differ from the screen painted again from nothing "
        "(shown | repainted | where they differ: ";
    ASSERT_TRUE(error.starts_with(prefix)) << error;
    EXPECT_EQ(std::find(recorder_.seen.begin(), recorder_.seen.end(), "key 56"), recorder_.seen.end());
    // The error ends with the sheet's path and a closing bracket; cutting off the prefix and that
    // last character leaves the path.
    const std::filesystem::path sheet = error.substr(prefix.size(), error.size() - prefix.size() - 1);
    EXPECT_EQ(sheet.parent_path(), folder);
    std::optional<Png> png = ReadPng(sheet);
    ASSERT_TRUE(png);
    platform::ScreenImage screen = platform::ComposeScreen();
    // The sheet holds three screens side by side with two equal gaps. For a screen 240 wide and a
    // sheet of 728, the gap is (728 - 720) / 2 = 4.
    const int gap = (png->width - 3 * screen.width) / 2;
    ASSERT_EQ(png->height, screen.height);
    ASSERT_GT(gap, 0);
    RECT client;
    GetWindowRect(window_, &client);
    // Looks up a point given relative to the window. Each panel starts one screen and one gap
    // after the last, and the window's place on the screen is added within the panel.
    auto at = [&](int panel, int x, int y) {
        return png->pixels[size_t(client.top + y) * png->width + panel * (screen.width + gap) + client.left + x];
    };
    EXPECT_EQ(at(0, 11, 11), 0xC80A1Eu);  // shown: the mark
    EXPECT_EQ(at(1, 11, 11), 0x0AC81Eu);  // repainted: the window's own fill
    EXPECT_EQ(at(2, 11, 11), 0xFF0000u);  // where they differ
    // 20, 20 lies outside the mark, where shown and repainted agree, so the third panel must not
    // flag it.
    EXPECT_NE(at(2, 20, 20), 0xFF0000u);
}

TEST_F(HeadlessRun, UnwritableScreenshotStopsTheRun) {
    device_.input().AddScript("screenshot " + (device_.home() / "no such folder" / "x.png").string() + "\nkey 1", "w");
    Loop();
    EXPECT_TRUE(device_.input().error().starts_with("w:1: screenshot: cannot write '")) << device_.input().error();
    EXPECT_TRUE(device_.input().error().ends_with("No such file or directory")) << device_.input().error();
    // The failing line is the first, so a recorded key here would mean the script had gone on past
    // it.
    EXPECT_TRUE(recorder_.seen.empty());
}

}  // namespace
