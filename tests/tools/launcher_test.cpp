// The launcher as a user starts it: its options, and headless runs of the
// real program with scripts, screenshots and the hand-over to a running copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "support/launcher_process.h"
#include "support/picture_files.h"
#include "support/platform/test_device.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Launch;
using testing_support::Outcome;

class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing_support::MakeTempDir("tintora-launcher");
        // A runtime folder of the test's own keeps the instance socket apart.
        runtime_ = dir_ / "runtime";
        fs::create_directory(runtime_);
        fs::permissions(runtime_, fs::perms::owner_all);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    Outcome Run(std::vector<std::string> args, const std::string& scratch = "run") {
        Launch launch;
        launch.args = std::move(args);
        launch.cwd = dir_;
        launch.set = {{"XDG_RUNTIME_DIR", runtime_.string()}, {"XDG_DATA_HOME", (dir_ / "data").string()}};
        return testing_support::RunLauncher(launch, dir_ / scratch);
    }
    // A first copy runs `script`, recording into session.txt; once its
    // script has written up.json, a second start hands it `picture`, and
    // the first goes on when the test writes the file "go". The first
    // copy's outcome.
    Outcome HandOverDuring(const std::string& script, const fs::path& home, const fs::path& picture) {
        Write("first.txt", script);
        Launch first;
        first.args = {"--headless", "--home", home.string(), "--script", "first.txt", "--record", "session.txt"};
        first.cwd = dir_;
        first.set = {{"XDG_RUNTIME_DIR", runtime_.string()}};
        pid_t pid = testing_support::StartLauncher(first, dir_ / "first");
        // The first copy's first dump says its window is up, so it can take
        // a path; the second start returns once the first has opened it.
        EXPECT_TRUE(testing_support::WaitForDump(dir_ / "up.json"));
        Outcome second = Run({"--headless", "--home", home.string(), picture.string()}, "second");
        Write("go", "");
        EXPECT_EQ(second.status, 0) << second.err;
        return testing_support::FinishLauncher(pid, dir_ / "first", 30000);
    }
    // The script lines that let a second start in.
    static std::string AwaitGo() {
        return "dump up.json\nawait " + std::to_string(testing_support::kAwaitMs) + " go\n";
    }
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }

    fs::path dir_;
    fs::path runtime_;
};

// Without a newline, find gives npos and substr returns the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A bad command line ends with status 2 and writes to standard error alone. The table covers
// values given as the next argument and after '=', and both malformed and out-of-range sizes:
// "240x" lacks a height, while 99999x320 is well formed but too wide.
TEST_F(Launcher, BadOptionsNameTheProblemAndShowTheUsage) {
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--bogus"}, "tintora: unknown option '--bogus'"},
        {{"-x"}, "tintora: unknown option '-x'"},
        {{"--profile"}, "tintora: --profile needs a value"},
        {{"--profile", "brick"}, "tintora: unknown profile 'brick'"},
        {{"--screen", "240"}, "tintora: --screen wants WIDTHxHEIGHT from 64x64 to 4096x4096, got '240'"},
        {{"--screen", "240x"}, "tintora: --screen wants WIDTHxHEIGHT from 64x64 to 4096x4096, got '240x'"},
        {{"--screen=99999x320"}, "tintora: --screen wants WIDTHxHEIGHT from 64x64 to 4096x4096, got '99999x320'"},
        {{"--dpi", "many"}, "tintora: --dpi wants a number from 48 to 960, got 'many'"},
        {{"--scale", "0"}, "tintora: --scale wants a number from 1 to 16, got '0'"},
        {{"--home"}, "tintora: --home needs a value"},
        {{"--screen-truth="}, "tintora: --screen-truth needs a folder"},
        {{"--headless=yes"}, "tintora: --headless takes no value"},
        {{"--mount", "nothing"}, "tintora: --mount wants DEVICEPATH=HOSTDIR, got 'nothing'"},
        {{"--mount", "Card=/tmp"}, "tintora: --mount: 'Card' is not a device folder (it starts with \\)"},
        {{"--mount", "\\Storage Card=/no/such/folder"}, "tintora: --mount: '/no/such/folder' is not a folder"},
        {{"a.bmp", "b.bmp"}, "tintora: more than one PATH: 'b.bmp'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Outcome o = Run(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(FirstLine(o.err), c.line);
        // The leading newline in the searched text proves that the usage starts on a line of its
        // own, after the message.
        EXPECT_NE(o.err.find("\nusage: tintora [options] [PATH]\n"), std::string::npos);
        EXPECT_EQ(o.out, "");
    }
}

TEST_F(Launcher, VersionHelpAndMissingThings) {
    Outcome version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Tintora 2.0.0.1\n");

    Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: tintora [options] [PATH]\n"));
    for (const char* option : {"--headless", "--script", "--profile", "--screen", "--dpi", "--scale", "--home",
                               "--mount", "--screen-truth", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    // An unreadable script counts as a bad command line, status 2, unlike a script that fails
    // while running, which gives 1.
    Outcome script = Run({"--script", (dir_ / "missing.txt").string()});
    EXPECT_EQ(script.status, 2);
    EXPECT_EQ(FirstLine(script.err), "tintora: cannot read the script " + (dir_ / "missing.txt").string());

    // Run can set variables but not remove them, so this launch is built by hand. With either
    // display variable left in place, a desktop the tests run on could give the program a window.
    Launch noDisplay;
    noDisplay.args = {"--home", (dir_ / "home").string()};
    noDisplay.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    Outcome o = testing_support::RunLauncher(noDisplay, dir_ / "nodisplay");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "tintora: no display; use --headless (with --script FILE) to run without one\n");
}

// Returns a pair so that one EXPECT_EQ compares, and on failure prints, both sides.
std::pair<int, int> PngSize(const fs::path& file) {
    const testing_support::Image image = testing_support::ReadPng(file);
    return {image.width, image.height};
}

TEST_F(Launcher, HeadlessScriptsRunTheProgram) {
    const fs::path home = dir_ / "home";
    // The second picture's name has a space and no quotes: the script takes the rest of the line
    // as the file name.
    Write("shots.txt", "screenshot default.png\nkey RIGHT 3\nscreenshot after keys.png\n");
    Outcome o = Run({"--headless", "--home", home.string(), "--script", "shots.txt"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(PngSize(dir_ / "default.png"), std::make_pair(240, 320));
    EXPECT_EQ(PngSize(dir_ / "after keys.png"), std::make_pair(240, 320));
    // Nothing in the test made this folder, so the program did.
    EXPECT_TRUE(fs::is_directory(home));

    // Profile and screen size reach the device.
    Write("one.txt", "screenshot small.png\n");
    o = Run({"--headless", "--home", home.string(), "--profile", "smartphone-176", "--script", "one.txt"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(PngSize(dir_ / "small.png"), std::make_pair(176, 220));
    Write("wide.txt", "screenshot wide.png\n");
    o = Run({"--headless", "--home", home.string(), "--screen", "320x240", "--script", "wide.txt"});
    EXPECT_EQ(PngSize(dir_ / "wide.png"), std::make_pair(320, 240));

    // A bad line: its number on standard error, status 1, earlier work kept.
    Write("bad.txt", "screenshot kept.png\n# fine\nkey SIDEWAYS\nscreenshot never.png\n");
    o = Run({"--headless", "--home", home.string(), "--script", "bad.txt"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("tintora: bad.txt:3: key: unknown key 'SIDEWAYS'\n"), std::string::npos) << o.err;
    EXPECT_TRUE(fs::exists(dir_ / "kept.png"));
    EXPECT_FALSE(fs::exists(dir_ / "never.png"));

    // Without a script the program starts and ends at once.
    o = Run({"--headless", "--home", home.string()});
    EXPECT_EQ(o.status, 0) << o.err;
}

TEST_F(Launcher, SecondStartHandsItsPathToTheFirst) {
    const fs::path home = dir_ / "home";
    const fs::path picture = dir_ / "hand over.bmp";
    testing_support::WriteBmp(picture, 2, 2, [](int x, int) { return x == 0 ? 0xFF0000u : 0x00FF00u; });
    Outcome o = HandOverDuring(AwaitGo() + "dump first.json\nquit\n", home, picture);
    EXPECT_EQ(o.status, 0) << o.err;
    std::string dump = testing_support::ReadFile(dir_ / "first.json");
    // The handed-over picture is shown; like a command-line path it does not
    // become the document.
    EXPECT_NE(dump.find("\"pictureWidth\": 2,"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"documentPath\": null"), std::string::npos) << dump;
    // The picture's folder is no folder of the device: the second copy sent
    // its host path, which the recording keeps, and the home keeps no mount
    // for it.
    std::string recording = testing_support::ReadFile(dir_ / "session.txt");
    EXPECT_NE(recording.find("\nopen " + picture.string() + "\n"), std::string::npos) << recording;
    EXPECT_FALSE(fs::exists(home / "mounts.txt"));
}

// A session on a home with settings of its own, handed names that a script
// line must quote (one relative to the folder it was started in, one from a
// second start), replayed with the command its first lines suggest, from
// another folder, on a fresh home.
TEST_F(Launcher, ARecordingReplaysToTheSamePictureOnAnyHome) {
    const fs::path home = dir_ / "home";
    fs::create_directories(home);
    std::ofstream(home / "settings.reg") << "[HKEY_CURRENT_USER\\Software\\Brivok\\Tintora\\2.0]\n"
                                            "\"Pen Size\"=dword:00000003\n\"Color\"=dword:000000ff\n";
    fs::create_directories(dir_ / "sub");
    testing_support::WriteBmp(dir_ / "sub" / "pic #1.bmp ", testing_support::Filled(60, 40, 0xFFFFFF));
    const fs::path handed = dir_ / "hand #2.bmp ";
    testing_support::WriteBmp(handed, testing_support::Filled(50, 30, 0x00FF00));
    const std::string stroke = "key ENTER\nkey RIGHT 9\nkey DOWN 4\nkey ENTER\n";
    Outcome o = HandOverDuring("open \"sub/pic #1.bmp \"\n" + stroke + AwaitGo() + stroke + "picture first.bmp\nquit\n",
                               home, handed);
    ASSERT_EQ(o.status, 0) << o.err;

    const std::string recording = testing_support::ReadFile(dir_ / "session.txt");
    EXPECT_NE(recording.find("\nopen \"" + (dir_ / "sub" / "pic #1.bmp ").string() + "\"\n"), std::string::npos)
        << recording;
    EXPECT_NE(recording.find("\nopen \"" + handed.string() + "\"\n"), std::string::npos) << recording;
    // The suggested command, with a script that also writes the picture.
    const std::string suggested = recording.substr(recording.find("\n#   ") + 5);
    std::string command = suggested.substr(0, suggested.find('\n'));
    const std::string recorded = "--script " + (dir_ / "session.txt").string();
    ASSERT_NE(command.find(recorded), std::string::npos) << command;
    command.replace(command.find(recorded), recorded.size(), "--script " + (dir_ / "replay.txt").string());
    Write("replay.txt", recording + "picture " + (dir_ / "replay.bmp").string() + "\n");
    fs::create_directories(dir_ / "elsewhere");
    Launch replay;
    replay.program = "/bin/sh";
    replay.args = {"-c", "exec \"$0\" " + command.substr(command.find(' ') + 1), TINTORA_LAUNCHER};
    replay.cwd = dir_ / "elsewhere";
    replay.set = {{"XDG_RUNTIME_DIR", runtime_.string()}};
    o = testing_support::RunLauncher(replay, dir_ / "replay");
    ASSERT_EQ(o.status, 0) << o.err << command;
    const testing_support::Bytes drawn = testing_support::ReadBytes(dir_ / "first.bmp");
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(testing_support::ReadBytes(dir_ / "replay.bmp"), drawn);
}

TEST_F(Launcher, RecordingTargetsThatAreNotFiles) {
    Write("keys.txt", "key RIGHT 3\nkey ENTER\n");
    const fs::path home = dir_ / "home";
    // A FIFO nobody reads is refused at once.
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Outcome o = Run({"--headless", "--home", home.string(), "--script", "keys.txt", "--record", fifo.string()});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("no program reads that FIFO"), std::string::npos) << o.err;
    // With a reader it gets the whole session, appended, as a file does.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    o = Run({"--headless", "--home", home.string(), "--script", "keys.txt", "--record", fifo.string()});
    EXPECT_EQ(o.status, 0) << o.err;
    std::string arrived(65536, '\0');
    arrived.resize(size_t(std::max<ssize_t>(0, read(reader, arrived.data(), arrived.size()))));
    close(reader);
    EXPECT_TRUE(arrived.starts_with("# Tintora session\n")) << arrived;
    EXPECT_NE(arrived.find("\nkey RIGHT\nkey RIGHT\nkey RIGHT\nkey ENTER\n"), std::string::npos) << arrived;
    // A device that fails every write: the session runs, one line says the
    // recording ended, and the status says so.
    o = Run({"--headless", "--home", home.string(), "--script", "keys.txt", "--record", "/dev/full"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "tintora: the recording /dev/full ended early: No space left on device\n");
}

}  // namespace
