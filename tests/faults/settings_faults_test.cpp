// Stored settings out of every sensible range: the program starts with them
// and draws (pen down, a held move, the eraser, a stylus stroke) without a
// hang or a fault, and the picture stays its own size.
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "faults/fault_files.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;

struct StoredValues {
    const char* name;
    const char* values;  // lines of the settings key
    long long penWidth;  // at start: a stored width is taken as it stands
};

void PrintTo(const StoredValues& values, std::ostream* out) { *out << values.name; }

class HostileSettings : public testing::TestWithParam<StoredValues> {};

TEST_P(HostileSettings, StartAndDraw) {
    ProgramRun run;
    std::ofstream(run.File("settings.reg"), std::ios::binary) << "[HKEY_CURRENT_USER\\Software\\Brivok\\Tintora\\2.0]\n"
                                                              << GetParam().values;
    // The Pen, in case the stored tool ran a chooser: its Cancel first.
    auto result = run.Run(run.DumpTo("start.json") +
                          "key 2\nkey ENTER\nhold RIGHT 30\nhold DOWN 30\nkey ENTER\n"
                          "key 3\nkey ENTER\nhold LEFT 30\nkey ENTER\n"
                          "press 10 60\ndrag 200 250\nrelease 200 250\n" +
                          run.PictureTo("p.bmp") + "dump DUMP\nquit\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.ReadDump("start.json").Number("penWidth"), GetParam().penWidth);
    auto dump = run.LastDump();
    EXPECT_EQ(dump.Number("pictureWidth"), dump.Number("clientWidth"));
    EXPECT_EQ(dump.Number("pictureHeight"), dump.Number("clientHeight"));
    EXPECT_TRUE(std::filesystem::exists(run.File("p.bmp")));
    // What was stored again is read again.
    auto again = run.Run("dump DUMP\n");
    EXPECT_EQ(again.status, 0) << again.output;
}

INSTANTIATE_TEST_SUITE_P(
    Stored, HostileSettings,
    testing::Values(StoredValues{"LargestPenSize", "\"Pen Size\"=dword:7fffffff\n", 2147483647},
                    StoredValues{"NegativePenSize", "\"Pen Size\"=dword:fffffffb\n", -5},
                    StoredValues{"SmallestPenSize", "\"Pen Size\"=dword:80000000\n", -2147483648LL},
                    StoredValues{"ToolOutOfRange", "\"Tool\"=dword:00000063\n", 1},
                    StoredValues{"WhiteBeyondColours", "\"Color\"=dword:ffffffff\n", 1},
                    StoredValues{"AllAtOnce",
                                 "\"Tool\"=dword:00000063\n\"Pen Size\"=dword:7fffffff\n"
                                 "\"Color\"=dword:ffffffff\n\"Cursor Wrap\"=dword:ffffffff\n"
                                 "\"Display Toolbar\"=dword:80000000\n",
                                 2147483647},
                    StoredValues{"WrongTypes", "\"Tool\"=\"text\"\n\"Pen Size\"=hex:01\n\"Color\"=hex:01,02,03,04,05\n",
                                 1}),
    [](const testing::TestParamInfo<StoredValues>& info) { return info.param.name; });

constexpr const char* kSettingsKey = "[HKEY_CURRENT_USER\\Software\\Brivok\\Tintora\\2.0]\n";

struct HugeStore {
    const char* name;
    std::function<std::string()> text;
    bool damaged;  // past the store's limits: set aside, and the program starts afresh
};

void PrintTo(const HugeStore& store, std::ostream* out) { *out << store.name; }

class HugeStores : public testing::TestWithParam<HugeStore> {};

// A store of a few megabytes, read as the program starts: it starts (even
// one whose nesting once overflowed the stack), keeps or sets aside the
// store, and draws with the stored pen width.
TEST_P(HugeStores, StartTheProgram) {
    ProgramRun run;
    std::string text = GetParam().text() + kSettingsKey + "\"Pen Size\"=dword:00000005\n";
    std::ofstream(run.File("settings.reg"), std::ios::binary) << text;
    auto result = run.Run("dump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output.substr(0, 2000);
    EXPECT_EQ(run.LastDump().Number("penWidth"), GetParam().damaged ? 1 : 5);
    EXPECT_EQ(std::filesystem::exists(run.File("settings.reg.damaged")), GetParam().damaged);
    if (GetParam().damaged) {
        EXPECT_EQ(faults::ReadBytes(run.File("settings.reg.damaged")).size(), text.size());
    }
}

std::string Repeated(int count, const std::function<std::string(int)>& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line(i);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Stores, HugeStores,
    testing::Values(
        HugeStore{"FiftyThousandLevels",
                  [] { return "[HKEY_CURRENT_USER" + Repeated(50000, [](int) { return std::string("\\k"); }) + "]\n"; },
                  true},
        HugeStore{"FiveHundredTwelveLevels",
                  [] { return "[HKEY_CURRENT_USER" + Repeated(512, [](int) { return std::string("\\k"); }) + "]\n"; },
                  false},
        HugeStore{"LongKeyName", [] { return "[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\n"; }, true},
        HugeStore{"LongValueName",
                  [] { return std::string(kSettingsKey) + "\"" + std::string(16384, 'v') + "\"=dword:00000001\n"; },
                  true},
        // Read in time linear in their size; a search of every earlier
        // entry for each new one takes many minutes.
        HugeStore{"TwoHundredThousandValues",
                  [] {
                      return kSettingsKey +
                             Repeated(200000, [](int i) { return "\"v" + std::to_string(i) + "\"=dword:00000001\n"; });
                  },
                  false},
        HugeStore{"TwoHundredThousandKeys",
                  [] {
                      return Repeated(
                          200000, [](int i) { return "[HKEY_CURRENT_USER\\Software\\k" + std::to_string(i) + "]\n"; });
                  },
                  false},
        // Valid, but past any store the program writes: read at every start,
        // it would cost seconds and gigabytes.
        HugeStore{"SeventeenMegabytes",
                  [] {
                      return kSettingsKey + Repeated(650000, [](int i) {
                                 return "\"value " + std::to_string(i) + "\"=dword:00000001\n";
                             });
                  },
                  true}),
    [](const testing::TestParamInfo<HugeStore>& info) { return info.param.name; });

struct NotAFile {
    const char* name;
    const char* file;                           // in the home
    std::function<void(const fs::path&)> make;  // puts it there
};

void PrintTo(const NotAFile& entry, std::ostream* out) { *out << entry.name; }

class HomeFileNotAFile : public testing::TestWithParam<NotAFile> {};

// What the program reads from its home at start, found to be a FIFO (which
// no one writes) or a link to an endless device: the program starts at once
// on empty settings, draws, exits, and leaves the entry as it was.
TEST_P(HomeFileNotAFile, StartsWithoutWaitingAndKeepsIt) {
    ProgramRun run;
    fs::path entry = run.File(GetParam().file);
    GetParam().make(entry);
    auto result = run.Run("key 3\nkey ENTER\ndump DUMP\nquit\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.LastDump().Number("tool"), 2);
    struct stat st {};
    ASSERT_EQ(lstat(entry.c_str(), &st), 0);
    struct stat made {};
    fs::path fresh = run.File("fresh");
    GetParam().make(fresh);
    lstat(fresh.c_str(), &made);
    EXPECT_EQ(st.st_mode & S_IFMT, made.st_mode & S_IFMT);
}

void MakeFifo(const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }
void LinkToZero(const fs::path& file) { fs::create_symlink("/dev/zero", file); }

INSTANTIATE_TEST_SUITE_P(Home, HomeFileNotAFile,
                         testing::Values(NotAFile{"StoreAsFifo", "settings.reg", MakeFifo},
                                         NotAFile{"StoreAsEndlessDevice", "settings.reg", LinkToZero},
                                         NotAFile{"MountsAsFifo", "mounts.txt", MakeFifo},
                                         NotAFile{"MountsAsEndlessDevice", "mounts.txt", LinkToZero}),
                         [](const testing::TestParamInfo<NotAFile>& info) { return info.param.name; });

// A link left at a name the store's save once used for its temporary file
// is never written through.
TEST(StoreSave, NeverWritesThroughALinkAtATemporaryName) {
    ProgramRun run;
    fs::path elsewhere = run.File("elsewhere.txt");
    std::ofstream(elsewhere) << "mine\n";
    // The launcher's process id is not known before it starts: links at
    // the names of the next few thousand cover it.
    pid_t next = getpid();
    for (int i = 0; i < 4000; ++i)
        fs::create_symlink(elsewhere, run.File("settings.reg.tmp-" + std::to_string(next + i)));
    auto result = run.Run("key 3\nquit\n");
    ASSERT_EQ(result.status, 0) << result.output;
    std::ifstream in(elsewhere);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "mine\n");
    EXPECT_NE(faults::ReadBytes(run.File("settings.reg")).size(), 0u);
}

// A store that exists but cannot be read is never replaced: the session
// runs on empty settings, says so once, and leaves the file byte for byte.
// Root reads any file whatever its permissions, so the program runs in a
// child that has given up that power.
TEST(UnreadableStore, IsKeptAsItIs) {
    ProgramRun run;
    fs::path store = run.File("settings.reg");
    std::string text = std::string(kSettingsKey) + "\"Pen Size\"=dword:00000005\n";
    std::ofstream(store, std::ios::binary) << text;
    ASSERT_EQ(chmod(store.c_str(), 0), 0);
    pid_t child = fork();
    if (child == 0) {
        prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        auto result = run.Run("key 3\ndump DUMP\nquit\n");
        std::ofstream(run.File("output.txt"), std::ios::binary) << result.output;
        _exit(result.status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(store.c_str(), 0600);
    std::ifstream in(run.File("output.txt"), std::ios::binary);
    std::string output((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_EQ(run.LastDump().Number("penWidth"), 1);
    std::ifstream kept(store, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), text);
    size_t first = output.find("cannot read the settings store");
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find("settings store", first + std::strlen("cannot read the settings store")), std::string::npos)
        << output;
}

}  // namespace
