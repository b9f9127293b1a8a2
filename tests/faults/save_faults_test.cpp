// Saving when the store refuses: the real program, headless, saves into a
// small tmpfs over the picture folder that is full or read-only. The file
// already there stays byte for byte, nothing else is left behind and the
// user is told.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>

#include "faults/fault_files.h"
#include "support/run_program.h"

namespace {

using testing_support::ProgramRun;

constexpr const char* kSaveError = "Save File Error: Unable to save the file.";
constexpr const char* kOverwrite = "Save As: The file already exists. Would you like to overwrite the current file?";

struct StoreFault {
    const char* name;
    const char* source;  // opened from the command line: its type picks the saved type
    const char* target;  // where the Save As dialog then proposes to save
    bool readOnly;       // otherwise full
    bool oldFile;
};

void PrintTo(const StoreFault& fault, std::ostream* out) { *out << fault.name; }

class SaveFault : public testing::TestWithParam<StoreFault> {};

std::set<std::string> Entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

TEST_P(SaveFault, LeavesTheOldFileAndReportsTheFailure) {
    const StoreFault& fault = GetParam();
    ProgramRun run;
    std::filesystem::path pictures = run.DeviceFile("\\My Documents\\My Pictures");
    faults::TmpfsMount store(pictures, 256);
    if (!store.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << store.Error();

    auto pattern = [](int x, int y) { return static_cast<uint32_t>(x * 0x010203 + y * 0x30201); };
    std::filesystem::path source = run.File(fault.source);
    if (source.extension() == ".jpg") {
        faults::WriteJpeg(source, 40, 30, pattern);
    } else {
        faults::WriteBmp(source, 40, 30, pattern);
    }
    std::filesystem::path target = pictures / fault.target;
    faults::Bytes old = {'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'};
    if (fault.oldFile) faults::WriteBytes(target, old);
    if (fault.readOnly) {
        ASSERT_TRUE(store.MakeReadOnly());
    } else {
        store.Fill();
    }
    std::set<std::string> before = Entries(pictures);

    // Save proposes the picture folder; Save in the dialog; Yes to replacing
    // the old file; then the error's OK.
    std::string script = "key SOFT1\nkey SOFT1\n";
    if (fault.oldFile) script += "key ENTER\n";
    script += run.DumpTo("error.json") + "key ENTER\ndump DUMP\n";
    auto result = run.Run(script, {source.string()});
    ASSERT_EQ(result.status, 0) << result.output;

    auto shown = run.ReadDump("error.json");
    EXPECT_EQ(shown.Text("activeTitle"), "Save File Error");
    auto dump = run.LastDump();
    std::vector<std::string> expected;
    if (fault.oldFile) expected.push_back(kOverwrite);
    expected.push_back(kSaveError);
    EXPECT_EQ(dump.Texts("messageBoxes"), expected);
    EXPECT_EQ(dump.Text("documentPath"), "null");
    EXPECT_EQ(dump.Text("activeTitle"), "Tintora");
    if (fault.oldFile) {
        EXPECT_EQ(faults::ReadBytes(target), old);
    }
    EXPECT_EQ(Entries(pictures), before);
}

INSTANTIATE_TEST_SUITE_P(Stores, SaveFault,
                         testing::Values(StoreFault{"FullBmp", "source.bmp", "Image.bmp", false, true},
                                         StoreFault{"FullJpeg", "source.jpg", "Image.jpg", false, true},
                                         StoreFault{"FullNewJpeg", "source.jpg", "Image.jpg", false, false},
                                         StoreFault{"ReadOnlyBmp", "source.bmp", "Image.bmp", true, true},
                                         StoreFault{"ReadOnlyNewBmp", "source.bmp", "Image.bmp", true, false},
                                         StoreFault{"ReadOnlyNewJpeg", "source.jpg", "Image.jpg", true, false}),
                         [](const testing::TestParamInfo<StoreFault>& info) { return info.param.name; });

// What killed saves leave beside their target, and a link where the first
// temporary name used to be: the next save still goes through, clears away
// the stale temporary files, keeps a fresh one (another save may be
// writing it) and never writes where the link leads. Files that only look
// like its temporaries, the user's own notes or a FIFO, stay however old.
class LeftBehind : public testing::TestWithParam<const char*> {};

TEST_P(LeftBehind, NeitherBlocksNorOutlivesTheNextSave) {
    namespace fs = std::filesystem;
    ProgramRun run;
    fs::path pictures = run.DeviceFile("\\My Documents\\My Pictures");
    fs::create_directories(pictures);
    fs::path source = run.File(std::string("source.") + GetParam());
    auto pattern = [](int x, int y) { return static_cast<uint32_t>(x * 0x010203 + y * 0x30201); };
    bool jpeg = source.extension() == ".jpg";
    if (jpeg) {
        faults::WriteJpeg(source, 40, 30, pattern);
    } else {
        faults::WriteBmp(source, 40, 30, pattern);
    }
    // Where Save then proposes to save.
    fs::path target = pictures / (std::string("Image.") + GetParam());
    fs::path elsewhere = run.File("elsewhere");
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, target.string() + ".~00000000.tmp");
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    std::vector<fs::path> stale;
    for (int i = 1; i <= 20; ++i) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08X", 0xA0000000u + static_cast<unsigned>(i));
        stale.push_back(target.string() + ".~" + digits + ".tmp");
        faults::WriteBytes(stale.back(), {'p', 'a', 'r', 't'});
        fs::last_write_time(stale.back(), longAgo);
    }
    fs::path fresh = target.string() + ".~0badf00d.tmp";
    faults::WriteBytes(fresh, {'b', 'u', 's', 'y'});
    std::vector<fs::path> notOurs = {target.string() + ".~notes.tmp", target.string() + ".~1.tmp",
                                     target.string() + ".~0badf00d1.tmp"};
    for (const fs::path& file : notOurs) faults::WriteBytes(file, {'m', 'i', 'n', 'e'});
    fs::path fifo = target.string() + ".~0000beef.tmp";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    notOurs.push_back(fifo);
    for (const fs::path& file : notOurs) fs::last_write_time(file, longAgo);

    auto result = run.Run("key SOFT1\nkey SOFT1\ndump DUMP\n", {source.string()});
    ASSERT_EQ(result.status, 0) << result.output;
    auto dump = run.LastDump();
    EXPECT_TRUE(dump.Texts("messageBoxes").empty());
    EXPECT_EQ(dump.Text("documentPath"), "\\My Documents\\My Pictures\\" + target.filename().string());
    auto saved = faults::ReadBytes(target);
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(saved[0], jpeg ? 0xFF : 'B');
    for (const fs::path& file : stale) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(fresh));
    for (const fs::path& file : notOurs) EXPECT_TRUE(fs::exists(fs::symlink_status(file))) << file;
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

// A save over a file the user keeps private leaves it private: the new
// content takes the old file's permission bits, not the defaults of a new file.
TEST(ReplacingSave, KeepsTheOldFilesMode) {
    namespace fs = std::filesystem;
    ProgramRun run;
    fs::path pictures = run.DeviceFile("\\My Documents\\My Pictures");
    fs::create_directories(pictures);
    fs::path target = pictures / "Image.bmp";
    faults::WriteBmp(target, 12, 10, [](int, int) { return 0x0000FFu; });
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);

    // Open it, draw a dot, Save writes back to it.
    auto result = run.Run("key ENTER\nkey ENTER\nkey SOFT1\ndump DUMP\n", {target.string()});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(run.LastDump().Texts("messageBoxes").empty());
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

INSTANTIATE_TEST_SUITE_P(Types, LeftBehind, testing::Values("bmp", "jpg"));

}  // namespace
