// The home's list of mounted host folders against a folder name that writes
// lines of its own, and against a line that names a device folder: a later
// session still saves into the device's own "\My Documents".
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "faults/fault_files.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;

struct Injection {
    const char* name;
    // Gets a "My Documents" line leading to `elsewhere` into the home's list.
    std::function<void(ProgramRun& run, const fs::path& elsewhere)> inject;
};

void PrintTo(const Injection& injection, std::ostream* out) { *out << injection.name; }

class MountList : public testing::TestWithParam<Injection> {};

TEST_P(MountList, NeverRemapsADeviceFolder) {
    ProgramRun run;
    fs::path elsewhere = run.File("elsewhere");
    fs::create_directories(elsewhere / "My Pictures");
    GetParam().inject(run, elsewhere);

    // Save on a new picture proposes "\My Documents\My Pictures\Image.bmp".
    auto result = run.Run("key SOFT1\nkey SOFT1\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.LastDump().Text("documentPath"), "\\My Documents\\My Pictures\\Image.bmp");
    EXPECT_TRUE(fs::exists(run.DeviceFile("\\My Documents\\My Pictures\\Image.bmp")));
    EXPECT_TRUE(fs::is_empty(elsewhere / "My Pictures"));
}

INSTANTIATE_TEST_SUITE_P(Lists, MountList,
                         testing::Values(
                             // A picture opened from a host folder whose name holds a line break,
                             // the device folder's name, a tab and the rest of the path.
                             Injection{"FolderNameWithALineBreak",
                                       [](ProgramRun& run, const fs::path& elsewhere) {
                                           fs::path folder = run.File("x\nMy Documents\t") / elsewhere.relative_path();
                                           fs::create_directories(folder);
                                           faults::WriteBmp(folder / "pic.bmp", 5, 5, [](int, int) { return 0u; });
                                           auto opened = run.Run("dump DUMP\n", {(folder / "pic.bmp").string()});
                                           ASSERT_EQ(opened.status, 0) << opened.output;
                                           EXPECT_EQ(run.LastDump().Number("pictureWidth"), 5);
                                           std::ifstream list(run.File("mounts.txt"));
                                           for (std::string line; std::getline(list, line);) {
                                               EXPECT_FALSE(line.starts_with("My Documents")) << line;
                                           }
                                       }},
                             Injection{"LineNamingADeviceFolder",
                                       [](ProgramRun& run, const fs::path& elsewhere) {
                                           std::ofstream(run.File("mounts.txt"), std::ios::app)
                                               << "My Documents\t" << elsewhere.string() << "\n";
                                       }}),
                         [](const testing::TestParamInfo<Injection>& info) { return info.param.name; });

// Host folders the program is handed (a picture on the command line, a file
// written by `picture`) are mounted for the session alone: the home's list
// of mounts is never made, however many folders a run reaches.
TEST(SessionMounts, LeaveNoMountInTheHome) {
    ProgramRun run;
    fs::path folder = run.File("photos");
    fs::create_directories(folder / "out");
    faults::WriteBmp(folder / "a.bmp", 5, 4, [](int, int) { return 0x00FF00u; });
    auto result =
        run.Run("picture " + (folder / "out" / "b.bmp").string() + "\ndump DUMP\n", {(folder / "a.bmp").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.LastDump().Number("pictureWidth"), 5);
    EXPECT_TRUE(fs::exists(folder / "out" / "b.bmp"));
    EXPECT_FALSE(fs::exists(run.File("mounts.txt")));
}

}  // namespace
