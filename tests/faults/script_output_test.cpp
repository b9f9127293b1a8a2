// A script's outputs aimed at what is not a regular file: each is refused
// with the run's error, and the FIFO or device node stays what it was.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "faults/fault_files.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    mode_t type;
};

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

class ScriptOutput : public testing::TestWithParam<std::tuple<const char*, Target>> {};

TEST_P(ScriptOutput, RefusesWhatIsNotARegularFile) {
    auto [command, target] = GetParam();
    testing_support::ProgramRun run;
    fs::path file = run.File("target");
    if (target.type == S_IFCHR) {
        // The kernel's null device, made again here: needs root.
        if (mknod(file.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device node";
    } else {
        ASSERT_EQ(mkfifo(file.c_str(), 0666), 0);
    }
    auto result = faults::RunBesideFifo(run, std::string(command) + " " + file.string() + "\n", {}, file);
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find(std::string(command) + ": '" + file.string() + "' is not a regular file"),
              std::string::npos)
        << result.output;
    struct stat st {};
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, target.type);
}

INSTANTIATE_TEST_SUITE_P(Outputs, ScriptOutput,
                         testing::Combine(testing::Values("screenshot", "dump", "picture"),
                                          testing::Values(Target{"Fifo", S_IFIFO}, Target{"DeviceNode", S_IFCHR})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

// A link planted where a screenshot once made its part-written file is
// never written through: the screenshot is whole, the link's target as it was.
TEST(ScreenshotOutput, NeverWritesThroughALinkBesideIt) {
    testing_support::ProgramRun run;
    fs::path shot = run.File("shot.png");
    fs::path elsewhere = run.File("elsewhere.txt");
    faults::WriteBytes(elsewhere, {'m', 'i', 'n', 'e'});
    fs::create_symlink(elsewhere, shot.string() + ".part");
    auto result = run.Run(run.ScreenshotTo("shot.png"));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(faults::ReadBytes(elsewhere), (faults::Bytes{'m', 'i', 'n', 'e'}));
    auto png = faults::ReadBytes(shot);
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
}

}  // namespace
