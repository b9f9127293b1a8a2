// A picture that vanishes or changes after the Open picker listed it and
// before the program reads it: the real program, headless, waits in the
// picker while the test changes the file, then the user picks it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "faults/fault_files.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Dump;
using testing_support::ProgramRun;

constexpr const char* kOpenError = "Open File Error: Unable to open the file.";

struct Change {
    const char* name;
    std::function<void(const fs::path& file)> apply;
    int width;  // the picture afterwards; 0: the blank picture stays, with the open error
    int height;
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class ChangedBeforeRead : public testing::TestWithParam<Change> {};

TEST_P(ChangedBeforeRead, OpensWhatIsThereOrSaysItCannot) {
    const Change& change = GetParam();
    ProgramRun run;
    fs::path file = run.DeviceFile("\\My Documents\\My Pictures\\listed.bmp");
    fs::create_directories(file.parent_path());
    faults::WriteBmp(file, 30, 20, [](int x, int y) { return static_cast<uint32_t>(x * 8 + y * 0x800); });

    // Menu, File, Open: the picker lists the one picture; the user picks it
    // once the test has changed it.
    testing_support::BackgroundRun program(
        run, std::string("menu File Open\n") + run.DumpTo("listed.json"), "key ENTER\ndump DUMP\n");
    ASSERT_TRUE(testing_support::WaitForDump(run.File("listed.json")));
    change.apply(file);
    auto result = program.Finish();
    ASSERT_EQ(result.status, 0) << result.output;

    EXPECT_EQ(run.ReadDump("listed.json").Text("softKey1"), "Open");
    Dump dump = run.LastDump();
    if (change.width == 0) {
        EXPECT_EQ(dump.Text("activeTitle"), "Open File Error");
        EXPECT_EQ(dump.Texts("messageBoxes"), std::vector<std::string>{kOpenError});
        EXPECT_EQ(dump.Number("pictureWidth"), dump.Number("clientWidth"));
        EXPECT_EQ(dump.Text("documentPath"), "null");
    } else {
        EXPECT_EQ(dump.Text("activeTitle"), "Tintora");
        EXPECT_TRUE(dump.Texts("messageBoxes").empty());
        EXPECT_EQ(dump.Number("pictureWidth"), change.width);
        EXPECT_EQ(dump.Number("pictureHeight"), change.height);
        EXPECT_EQ(dump.Text("documentPath"), "\\My Documents\\My Pictures\\listed.bmp");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChangedBeforeRead,
    testing::Values(
        Change{"Vanished", [](const fs::path& f) { fs::remove(f); }, 0, 0},
        Change{"BecameGarbage", [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "no picture"; }, 0, 0},
        Change{"CutToItsHeader",
               [](const fs::path& f) {
                   auto bytes = faults::ReadBytes(f);
                   bytes.resize(30);
                   faults::WriteBytes(f, bytes);
               },
               0, 0},
        Change{"BecameAFolder",
               [](const fs::path& f) {
                   fs::remove(f);
                   fs::create_directory(f);
               },
               0, 0},
        Change{"ReplacedByAnotherPicture",
               [](const fs::path& f) {
                   faults::WriteBmp(f.string() + ".new", 7, 3, [](int, int) { return 0xFF0000u; });
                   fs::rename(f.string() + ".new", f);
               },
               7, 3},
        Change{"ReplacedByAJpeg",
               [](const fs::path& f) { faults::WriteJpeg(f, 11, 5, [](int, int) { return 0x0000FFu; }); }, 11, 5}),
    [](const testing::TestParamInfo<Change>& info) { return info.param.name; });

}  // namespace
