// Stored settings out of every sensible range: the program starts with them
// and draws (pen down, a held move, the eraser, a stylus stroke) without a
// hang or a fault, and the picture stays its own size.
#include <gtest/gtest.h>

#include <fstream>

#include "support/run_program.h"

namespace {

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
    std::ofstream(run.File("settings.reg"), std::ios::binary)
        << "[HKEY_CURRENT_USER\\Software\\Brivok\\Tintora\\2.0]\n" << GetParam().values;
    // The Pen, in case the stored tool ran a chooser: its Cancel first.
    auto result = run.Run(
        "dump " + run.File("start.json").string() +
        "\nkey 2\nkey ENTER\nhold RIGHT 30\nhold DOWN 30\nkey ENTER\n"
        "key 3\nkey ENTER\nhold LEFT 30\nkey ENTER\n"
        "press 10 60\ndrag 200 250\nrelease 200 250\n"
        "picture " + run.File("p.bmp").string() + "\ndump DUMP\nquit\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(testing_support::Dump::Read(run.File("start.json")).Number("penWidth"), GetParam().penWidth);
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

}  // namespace
