// The recovery copy of unsaved work in the home, through the real program
// headless with --recover: written at exit and once input pauses, brought
// back by the next start without a PATH as the unsaved picture with its
// path and type, kept by a start given one, removed by a save, untouched by
// a run without --recover, and set aside when it is bad.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/picture_files.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::Dump;
using testing_support::ProgramRun;
using testing_support::ReadBytes;

const std::vector<std::string> kRecover = {"--recover"};
const std::string kStroke = "key ENTER\nkey RIGHT 20\nkey DOWN 12\nkey LEFT 7\nkey ENTER\n";
// A new picture saved as "\My Documents\My Pictures\drawn.jpg" (type Jpeg),
// then a stroke on it that is not saved.
const std::string kUnsavedWork =
    "menu File \"Save As\"\nkey BACK 5\ntype drawn\nkey DOWN 3\nkey RIGHT 1\nkey SOFT1\n" + kStroke;
constexpr const char* kDrawnPath = "\\My Documents\\My Pictures\\drawn.jpg";
constexpr long long kJpegType = 2;

fs::path Copy(const ProgramRun& run) { return run.home() / "recovery-copy"; }

bool Exists(const fs::path& file) {
    struct stat st;
    return lstat(file.c_str(), &st) == 0;
}

// A home whose copy holds kUnsavedWork, and that picture as the script's
// "picture" wrote it.
struct LeftWork {
    ProgramRun run;
    Bytes picture;
    LeftWork() {
        auto result = run.Run(kUnsavedWork + run.PictureTo("left.bmp"), kRecover);
        EXPECT_EQ(result.status, 0) << result.output;
        picture = ReadBytes(run.File("left.bmp"));
    }
};

TEST(Recovery, TheNextStartOpensTheWorkLeftAtExitUnsavedWithItsPathAndTypeAndASaveRemovesIt) {
    LeftWork left;
    ASSERT_TRUE(Exists(Copy(left.run)));
    ASSERT_FALSE(left.picture.empty());

    ProgramRun& run = left.run;
    auto result = run.Run(run.PictureTo("back.bmp") + run.DumpTo("back.json") + "key SOFT1\ndump DUMP\n", kRecover);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(ReadBytes(run.File("back.bmp")), left.picture);
    Dump back = run.ReadDump("back.json");
    EXPECT_TRUE(back.Flag("modified"));
    EXPECT_EQ(back.Text("documentPath"), kDrawnPath);
    EXPECT_EQ(back.Number("documentType"), kJpegType);
    EXPECT_FALSE(run.LastDump().Flag("modified"));
    EXPECT_FALSE(Exists(Copy(run))) << "the save left the copy";
}

TEST(Recovery, ANewPictureAfterARecoveredStartIsUndoneBackToTheRecoveredOne) {
    LeftWork left;
    ProgramRun& run = left.run;
    auto result = run.Run(
        "menu File New\nkey ENTER\ndown 17\nkey Z\nup 17\n" + run.PictureTo("undone.bmp") + "dump DUMP\n", kRecover);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(ReadBytes(run.File("undone.bmp")), left.picture);
    EXPECT_TRUE(run.LastDump().Flag("modified"));
    EXPECT_EQ(run.LastDump().Text("documentPath"), kDrawnPath);
    EXPECT_EQ(run.LastDump().Number("documentType"), kJpegType);
}

TEST(Recovery, IsWrittenOnceInputPausesWhileTheProgramRuns) {
    ProgramRun run;
    auto result = run.Run(kStroke + "await " + std::to_string(testing_support::kAwaitMs) + " " + Copy(run).string() +
                              "\n" + run.PictureTo("drawn.bmp"),
                          kRecover);
    ASSERT_EQ(result.status, 0) << result.output;
    result = run.Run(run.PictureTo("back.bmp") + "dump DUMP\n", kRecover);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(ReadBytes(run.File("back.bmp")), ReadBytes(run.File("drawn.bmp")));
    EXPECT_TRUE(run.LastDump().Flag("modified"));
}

TEST(Recovery, AStartGivenAPathAndARunWithoutRecoverLeaveTheCopyForALaterStart) {
    LeftWork left;
    ProgramRun& run = left.run;
    const Bytes copy = ReadBytes(Copy(run));
    testing_support::WriteBmp(run.File("start.bmp"), testing_support::Filled(40, 30, 0x3366CC));

    // Without --recover a script neither reads the copy nor writes its own.
    auto result = run.Run(run.DumpTo("plain.json") + kStroke);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_FALSE(run.ReadDump("plain.json").Flag("modified"));
    // A start given a PATH opens that picture and leaves the copy.
    result = run.Run("dump DUMP\n", {"--recover", run.File("start.bmp").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.LastDump().Number("pictureWidth"), 40);
    EXPECT_EQ(ReadBytes(Copy(run)), copy);

    result = run.Run(run.PictureTo("back.bmp"), kRecover);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(ReadBytes(run.File("back.bmp")), left.picture);
}

TEST(Recovery, AStartGivenAPathWithWorkOfItsOwnKeepsTheEarlierCopyBesideIt) {
    LeftWork left;
    ProgramRun& run = left.run;
    const Bytes copy = ReadBytes(Copy(run));
    testing_support::WriteBmp(run.File("start.bmp"), testing_support::Filled(40, 30, 0x3366CC));
    auto result = run.Run(kStroke, {"--recover", run.File("start.bmp").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(ReadBytes(fs::path(Copy(run)) += ".earlier"), copy);
    result = run.Run("dump DUMP\n", kRecover);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.LastDump().Number("pictureWidth"), 40);
}

// Each bad copy is renamed beside itself, and the start is the usual one.
TEST(Recovery, ABadCopyIsSetAsideAndTheStartIsTheUsualOne) {
    LeftWork left;
    const Bytes good = ReadBytes(Copy(left.run));
    ASSERT_GT(good.size(), 100u);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"cut short", [&](const fs::path& f) { testing_support::WriteBytes(f, Bytes(good.begin(), good.end() - 1)); }},
        {"one byte flipped",
         [&](const fs::path& f) {
             Bytes bytes = good;
             bytes[bytes.size() / 2] ^= 0x10;
             testing_support::WriteBytes(f, bytes);
         }},
        {"not a copy",
         [](const fs::path& f) {
             testing_support::WriteBytes(f, Bytes{'h', 'e', 'l', 'l', 'o'});
         }},
        {"oversized",
         [&](const fs::path& f) {
             testing_support::WriteBytes(f, good);
             fs::resize_file(f, uintmax_t{600} << 20);
         }},
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }},
        {"a link", [](const fs::path& f) { fs::create_symlink(f.parent_path() / "left.bmp", f); }},
        {"unreadable",
         [&](const fs::path& f) {
             testing_support::WriteBytes(f, good);
             fs::permissions(f, fs::perms::none);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing is unreadable to root.
        if (std::string(c.name) == "unreadable" && geteuid() == 0) continue;
        ProgramRun run;
        testing_support::WriteBytes(run.File("left.bmp"), left.picture);
        c.make(Copy(run));
        // What a write killed hours ago left goes; files of other names stay.
        const fs::path leftover = fs::path(Copy(run)) += ".~0123abcd.tmp";
        const fs::path notOurs = fs::path(Copy(run)) += ".~notes.tmp";
        testing_support::WriteBytes(leftover, Bytes{1});
        testing_support::WriteBytes(notOurs, Bytes{1});
        fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::hours(2));
        fs::last_write_time(notOurs, fs::file_time_type::clock::now() - std::chrono::hours(2));
        auto result = run.Run("dump DUMP\n", kRecover);
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_FALSE(run.LastDump().Flag("modified"));
        EXPECT_EQ(run.LastDump().Text("documentPath"), "null");
        EXPECT_NE(result.output.find("recovery copy"), std::string::npos) << result.output;
        EXPECT_FALSE(Exists(Copy(run)));
        EXPECT_TRUE(Exists(fs::path(Copy(run)) += ".damaged"));
        EXPECT_FALSE(Exists(leftover));
        EXPECT_TRUE(Exists(notOurs));
    }
}

}  // namespace
