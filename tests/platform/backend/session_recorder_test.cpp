// Session recordings: what a run of inputs is written as, that the file is
// a whole script after every single input (a kill can come at any time),
// that running the recording gives the program the same inputs again, and
// pipes, FIFOs and devices as the target.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/backend/record/session_recorder.h"
#include "platform/internal/script.h"
#include "platform/user.h"
#include "support/platform/test_device.h"

namespace {

namespace fs = std::filesystem;
using platform::InputEvent;
using Kind = InputEvent::Kind;

// Feeds hand-made input events to a SessionRecorder and compares the text that reaches its target
// with the expected script lines. The Recording fixture supplies a temporary file and re-reads it
// while the recorder is still open; PipeRecording uses a FIFO instead and keeps its read end. The
// two targets differ: a file already shows the line of a key still held and has it rewritten as
// the run goes on, while a pipe gets that line only once the run is settled. One test plays a
// recording back through a TestDevice and compares the events.
InputEvent Key(Kind kind, int key, char16_t ch = 0, bool repeat = false, bool ctrl = false, bool shift = false) {
    InputEvent e;
    e.kind = kind;
    e.key = key;
    e.ch = ch;
    e.repeat = repeat;
    e.ctrl = ctrl;
    e.shift = shift;
    return e;
}
InputEvent Down(int key, char16_t ch = 0) { return Key(Kind::KeyDown, key, ch); }
// A repeat is a KeyDown with the flag set, not a kind of its own, so a held key is one Down, some
// Repeats and an Up.
InputEvent Repeat(int key, char16_t ch = 0) { return Key(Kind::KeyDown, key, ch, true); }
InputEvent Up(int key) { return Key(Kind::KeyUp, key); }
// A button of the keypad at `time` on the input clock.
InputEvent Pad(Kind kind, int key, uint32_t time = 0, bool repeat = false) {
    // The character is looked up from the key for a release as well as a press, where Up() leaves
    // it 0.
    InputEvent e = Key(kind, key, platform::KeypadCharacter(key), repeat);
    e.keypad = true;
    e.time = time;
    return e;
}
InputEvent Stylus(Kind kind, int x, int y) {
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}
InputEvent Open(std::string path) {
    InputEvent e;
    e.kind = Kind::Open;
    e.path = std::move(path);
    return e;
}

// Opens the file anew on each call, so it sees what has really been written, which is what a kill
// at that moment would leave behind.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every line of the text parses.
void ExpectWholeScript(const std::string& text, const std::string& after) {
    std::istringstream lines(text);
    int number = 0;
    // getline also hands over a last line that lacks its newline, so a line cut off in the middle
    // is parsed too. An empty text passes.
    for (std::string line; std::getline(lines, line);) {
        ++number;
        std::string why;
        EXPECT_TRUE(platform::script::ParseLine(line, &why)) << "line " << number << " after " << after << ": " << why;
    }
}

class Recording : public ::testing::Test {
protected:
    fs::path dir_ = testing_support::MakeTempDir("tintora-record");
    // Built from dir_, so it has to stay declared after it: members are initialised in the order
    // of declaration.
    fs::path file_ = dir_ / "session.txt";
    void TearDown() override {
        // With an error code remove_all reports a failure here instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The lines the events become, without the header; the file is checked
    // to be a whole script after each event.
    std::string Record(const std::vector<InputEvent>& events) {
        std::string error;
        auto recorder = platform::SessionRecorder::Create(file_, "head", "", &error);
        EXPECT_TRUE(recorder) << error;
        // ASSERT_TRUE returns without a value and cannot be used in a function that returns a
        // string, hence the check and the plain return.
        if (!recorder) return "";
        for (size_t i = 0; i < events.size(); ++i) {
            recorder->Record(events[i]);
            ExpectWholeScript(Read(file_), "event " + std::to_string(i));
        }
        // Read before the recorder is destroyed, so a key still held shows its "down" line as it
        // stood after the last event.
        std::string text = Read(file_);
        EXPECT_TRUE(text.starts_with("# head\n")) << text;
        // Cuts after the first newline: "# head" is 6 characters, the newline is at 6, and the
        // lines start at 7.
        return text.substr(text.find('\n') + 1);
    }
};

// A count is the first press plus its repeats, so Down and two Repeats give 3. Any other input
// breaks the run and the count starts over: LEFT gives "down LEFT 2" before the stylus and "hold
// LEFT 1" for the one repeat after it. For pauses, presses of 2 at 100 and 1099 are 999 ms apart
// and need none; 1099 to 2099 is 1000 ms and gets a sleep. Ctrl known only from an event's flag is
// written as key 17 going down before that event and up before the first one without it.
TEST_F(Recording, InputsBecomeScriptLinesAndRepeatsBecomeCounts) {
    const struct {
        const char* what;
        std::vector<InputEvent> events;
        const char* lines;
    } cases[] = {
        {"a press", {Down(VK_RETURN), Up(VK_RETURN)}, "key ENTER\n"},
        {"a held key", {Down(VK_RIGHT), Repeat(VK_RIGHT), Repeat(VK_RIGHT), Up(VK_RIGHT)}, "hold RIGHT 3\n"},
        {"a key still held", {Down(VK_RIGHT), Repeat(VK_RIGHT), Repeat(VK_RIGHT)}, "down RIGHT 3\n"},
        {"a run broken by the stylus",
         {Down(VK_LEFT), Repeat(VK_LEFT), Stylus(Kind::StylusDown, 3, 4), Repeat(VK_LEFT), Up(VK_LEFT)},
         "down LEFT 2\npress 3 4\nhold LEFT 1\n"},
        {"two keys at once", {Down(VK_UP), Down('5', u'5'), Up('5'), Up(VK_UP)}, "down UP\nkey 5\nup UP\n"},
        {"keys without a name", {Down(VK_TAB), Up(VK_TAB), Down(VK_RETURN), Up(VK_RETURN)}, "key ENTER\n"},
        {"Ctrl held",
         {Key(Kind::KeyDown, 'A', 0, false, true), Key(Kind::KeyUp, 'A', 0, false, true), Down(VK_F1)},
         "down 17\nkey A\nup 17\ndown SOFT1\n"},
        {"Ctrl as a key", {Down(VK_CONTROL), Repeat(VK_CONTROL), Up(VK_CONTROL)}, "down 17\nup 17\n"},
        {"text without a key", {Down(0, u'é'), Up(0)}, "type é\n"},
        {"keypad presses",
         {Pad(Kind::KeyDown, VK_RIGHT), Pad(Kind::KeyUp, VK_RIGHT), Pad(Kind::KeyDown, 'W'), Pad(Kind::KeyUp, 'W')},
         "pad RIGHT\npad W\n"},
        {"a keypad button held",
         {Pad(Kind::KeyDown, VK_UP), Pad(Kind::KeyDown, VK_UP, 0, true), Pad(Kind::KeyUp, VK_UP)},
         "hold UP 2\n"},
        // Only the same number key again after the step time needs its pause.
        {"multi-tap and its pauses",
         {Pad(Kind::KeyDown, '2', 100), Pad(Kind::KeyUp, '2', 150), Pad(Kind::KeyDown, '2', 1099),
          Pad(Kind::KeyUp, '2', 1150), Pad(Kind::KeyDown, '2', 2099), Pad(Kind::KeyUp, '2', 2150),
          Pad(Kind::KeyDown, '8', 9000), Pad(Kind::KeyUp, '8', 9050), Down(VK_RIGHT), Up(VK_RIGHT),
          Pad(Kind::KeyDown, '8', 20000), Pad(Kind::KeyUp, '8', 20050)},
         "pad 2\npad 2\nsleep 1000\npad 2\npad 8\nkey RIGHT\npad 8\n"},
        {"the stylus",
         {Stylus(Kind::StylusDown, 1, 2), Stylus(Kind::StylusMove, 3, 4), Stylus(Kind::StylusUp, 5, 6)},
         "press 1 2\ndrag 3 4\nrelease 5 6\n"},
        {"paths handed over, quoted where they must be",
         {Open("/home/u/a b.jpg"), Open("\\My Documents\\x.bmp"), Open("/p/pic #1.bmp "), Open("two\nlines\"\\")},
         "open /home/u/a b.jpg\nopen \\My Documents\\x.bmp\nopen \"/p/pic #1.bmp \"\n"
         "open \"two\\nlines\\\"\\\\\"\n"},
    };
    // All cases record to the same file_, so each also relies on Create starting the file afresh
    // rather than adding to the last case's text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Record(c.events), c.lines);
    }
}

TEST_F(Recording, ALongHoldStaysWithinWhatAScriptLineHolds) {
    std::vector<InputEvent> events{Down(VK_DOWN)};
    // Starts at 1 because the Down above counts as the first press: kMaxRepeat + 4 repeats make
    // kMaxRepeat + 5 presses, split into a full line of 10000 and a "hold" with the other 5.
    for (int i = 1; i < platform::script::kMaxRepeat + 5; ++i) events.push_back(Repeat(VK_DOWN));
    events.push_back(Up(VK_DOWN));
    std::string error;
    auto recorder = platform::SessionRecorder::Create(file_, "", "", &error);
    ASSERT_TRUE(recorder);
    for (const InputEvent& e : events) recorder->Record(e);
    EXPECT_EQ(Read(file_), "down DOWN 10000\nhold DOWN 5\n");
}

// The events cover a modifier around a letter, a held key broken by opened paths, a multi-tap
// pause, and a key still down at the end, for which the replay must not make up a release.
TEST_F(Recording, RunningTheRecordingGivesTheSameInputsAgain) {
    const std::vector<InputEvent> events = {Down(VK_RETURN),
                                            Up(VK_RETURN),
                                            Down(VK_RIGHT),
                                            Repeat(VK_RIGHT),
                                            Repeat(VK_RIGHT),
                                            Up(VK_RIGHT),
                                            Key(Kind::KeyDown, VK_SHIFT, 0, false, false, true),
                                            Key(Kind::KeyDown, 'B', u'B', false, false, true),
                                            Key(Kind::KeyUp, 'B', 0, false, false, true),
                                            Key(Kind::KeyUp, VK_SHIFT),
                                            Down(VK_SPACE, u' '),
                                            Up(VK_SPACE),
                                            Stylus(Kind::StylusDown, 10, 20),
                                            Stylus(Kind::StylusMove, 30, 40),
                                            Stylus(Kind::StylusUp, 30, 40),
                                            Down(VK_LEFT),
                                            Repeat(VK_LEFT),
                                            Open("/tmp/p.bmp"),
                                            Open("/tmp/pic #1.bmp "),
                                            Open("\\a \"b\"\\c\nd"),
                                            Repeat(VK_LEFT),
                                            Up(VK_LEFT),
                                            Pad(Kind::KeyDown, '2', 5000),
                                            Pad(Kind::KeyUp, '2', 5010),
                                            Pad(Kind::KeyDown, '2', 7000),
                                            Pad(Kind::KeyUp, '2', 7010),
                                            Down('7', u'7'),
                                            Repeat('7', u'7')};
    Record(events);
    testing_support::TestDevice device;
    // The whole file goes in, header included, so the "# head" line must pass as a script line
    // that gives no input.
    device.input().AddScript(Read(file_), "recording");
    std::vector<InputEvent> replayed;
    // Bounds the calls, so a replay that never reaches its End event fails on the count below
    // instead of looping for ever.
    for (int guard = 0; guard < 1000; ++guard) {
        InputEvent e;
        if (!device.input().NextEvent(e, -1)) continue;
        if (e.kind == Kind::End) break;
        replayed.push_back(e);
    }
    EXPECT_EQ(device.input().error(), "");
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(replayed.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        // The time is left out of the comparison: a recording keeps a pause only where multi-tap
        // needs it, so the 5000 and 7000 above do not come back.
        const InputEvent &a = events[i], &b = replayed[i];
        EXPECT_EQ(int(b.kind), int(a.kind));
        EXPECT_EQ(b.key, a.key);
        EXPECT_EQ(b.ch, a.ch);
        EXPECT_EQ(b.repeat, a.repeat);
        EXPECT_EQ(b.shift, a.shift);
        EXPECT_EQ(b.ctrl, a.ctrl);
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.y, a.y);
        EXPECT_EQ(b.path, a.path);
        EXPECT_EQ(b.keypad, a.keypad);
    }
    // The pause between the two presses of 2 came back as the script's.
    EXPECT_EQ(device.input().InputClockMs(), platform::kMultiTapStepMs);
}

// The parent folder does not exist and Create does not make it: the result is null and the reason
// is in the error text.
TEST_F(Recording, AFileThatCannotBeMadeIsAnError) {
    std::string error;
    EXPECT_FALSE(platform::SessionRecorder::Create(dir_ / "missing" / "x.txt", "", "", &error));
    EXPECT_FALSE(error.empty());
}

// Each line of the store gets "settings " in front and is otherwise kept as it is, with the # and
// the space inside the quotes. The store's blank line is dropped, so it is missing from what
// LeadingSettings gives back too.
TEST_F(Recording, TheSettingsItStartsFromFollowTheHeaderAndAreWhatAReplayStartsFrom) {
    const std::string store = "; store\n\n[HKEY_CURRENT_USER\\A]\n\"Title\"=\"a #1 \"\n";
    std::string error;
    auto recorder = platform::SessionRecorder::Create(file_, "head", store, &error);
    ASSERT_TRUE(recorder) << error;
    recorder->Record(Down(VK_RETURN));
    recorder->Record(Up(VK_RETURN));
    const std::string text = Read(file_);
    EXPECT_EQ(text,
              "# head\nsettings ; store\nsettings [HKEY_CURRENT_USER\\A]\nsettings \"Title\"=\"a #1 \"\nkey ENTER\n");
    EXPECT_EQ(platform::script::LeadingSettings(text), "; store\n[HKEY_CURRENT_USER\\A]\n\"Title\"=\"a #1 \"\n");
    // Settings after the first input do not count, and having none in front gives nullopt, not an
    // empty text.
    EXPECT_EQ(platform::script::LeadingSettings("# head\nkey ENTER\nsettings x\n"), std::nullopt);
}

// A FIFO whose reader this test holds, opened before the recorder opens it.
class PipeRecording : public Recording {
protected:
    void SetUp() override { ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0); }
    // The base class must still run, as it removes the folder that holds the FIFO.
    void TearDown() override {
        if (reader_ >= 0) close(reader_);
        Recording::TearDown();
    }
    // Without O_NONBLOCK this open would wait for a writer, and the recorder that writes is
    // created only afterwards. It also lets Take() return when the pipe is empty.
    void OpenReader() { reader_ = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
    // What has arrived so far.
    std::string Take() {
        std::string text;
        char buffer[65536];
        // Ends on -1 when nothing is waiting and on 0 when no writer is left; either way the text
        // so far is returned.
        for (ssize_t n; (n = read(reader_, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
        return text;
    }
    fs::path fifo_ = dir_ / "fifo";
    int reader_ = -1;
};

// A blocking open for writing would wait here for a reader that never comes, so the refusal has to
// be immediate.
TEST_F(PipeRecording, AFifoWithoutAReaderIsRefusedAtOnce) {
    std::string error;
    EXPECT_FALSE(platform::SessionRecorder::Create(fifo_, "", "", &error));
    EXPECT_NE(error.find("no program reads"), std::string::npos) << error;
}

TEST_F(PipeRecording, APipeGetsEveryLineByAppending) {
    OpenReader();
    std::string error;
    auto recorder = platform::SessionRecorder::Create(fifo_, "head", "", &error);
    ASSERT_TRUE(recorder) << error;
    for (const InputEvent& e : {Down(VK_RETURN), Up(VK_RETURN), Down(VK_RIGHT), Repeat(VK_RIGHT), Repeat(VK_RIGHT),
                                Up(VK_RIGHT), Open("/p/pic #1.bmp")})
        recorder->Record(e);
    // The held key arrives once, as its final "hold"; no earlier "down" line may appear, since a
    // pipe cannot take text back.
    EXPECT_EQ(Take(), "# head\nkey ENTER\nhold RIGHT 3\nopen \"/p/pic #1.bmp\"\n");
    // A key still down: its line goes out with the next input, or at the end.
    recorder->Record(Down(VK_LEFT));
    recorder->Record(Repeat(VK_LEFT));
    EXPECT_EQ(Take(), "");
    recorder->Record(Stylus(Kind::StylusDown, 1, 2));
    EXPECT_EQ(Take(), "down LEFT 2\npress 1 2\n");
    // The count starts over after the stylus, and a "down" of one press is written without a
    // number.
    recorder->Record(Repeat(VK_LEFT));
    EXPECT_TRUE(recorder->Finish());
    EXPECT_EQ(Take(), "down LEFT\n");
}

TEST_F(PipeRecording, AReaderThatFallsBehindNeverHoldsTheProgramUp) {
    OpenReader();
    std::string error;
    auto recorder = platform::SessionRecorder::Create(fifo_, "", "", &error);
    ASSERT_TRUE(recorder) << error;
    // Far more than a pipe holds, while nobody reads.
    constexpr int kPresses = 20000;
    // Each pair becomes one "key LEFT" line of 9 bytes, 180000 bytes in all against the 65536 a
    // Linux pipe holds by default, so Record has to return while the rest waits.
    for (int i = 0; i < kPresses; ++i) {
        recorder->Record(Down(VK_LEFT));
        recorder->Record(Up(VK_LEFT));
    }
    std::string arrived;
    // Has to run alongside Finish(), which can deliver the waiting lines only while somebody
    // empties the pipe.
    std::thread reader([&] {
        pollfd readable{reader_, POLLIN, 0};
        // Waits without limit for data or a hang-up. After a hang-up poll still returns, Take()
        // finds nothing and the loop ends.
        while (poll(&readable, 1, -1) > 0) {
            std::string more = Take();
            if (more.empty()) break;
            arrived += more;
        }
    });
    EXPECT_TRUE(recorder->Finish());
    // The thread ends only when no write end is open, so the recorder has to go before the join.
    recorder.reset();
    reader.join();
    size_t lines = size_t(std::count(arrived.begin(), arrived.end(), '\n'));
    EXPECT_EQ(lines, size_t(kPresses));
}

// Writes to /dev/full fail for lack of space; those to a FIFO without a reader fail with a broken
// pipe, whose signal would by default end the process.
TEST_F(PipeRecording, AWriteThatFailsEndsTheRecordingWithOneLineAndTheProgramGoesOn) {
    const struct {
        const char* what;
        fs::path target;
    } cases[] = {{"a full device", "/dev/full"}, {"a reader that went away", fifo_}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the FIFO needs this, because Create refuses one that nobody reads; for the device
        // it does no harm.
        OpenReader();
        std::string error;
        auto recorder = platform::SessionRecorder::Create(c.target, "", "", &error);
        ASSERT_TRUE(recorder) << error;
        close(reader_);
        // Keeps TearDown from closing the same descriptor number a second time.
        reader_ = -1;
        testing::internal::CaptureStderr();
        // Several events after the failure, to show that the message is not repeated for each.
        for (int i = 0; i < 3; ++i) recorder->Record(Open("/p/x.bmp"));
        EXPECT_FALSE(recorder->Finish());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("ended early"), std::string::npos) << said;
    }
}

}  // namespace
