// Save of a picture that is unchanged since it was opened or saved writes
// nothing, so a JPEG keeps its quality: the file keeps its bytes, its inode
// and its time. Save writes when the picture changed, when its file is no
// longer the one it was, and Save As always writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/picture_files.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;

constexpr const char* kOpen = "menu File Open\nkey ENTER\n";
constexpr const char* kStroke = "key ENTER\nkey RIGHT 6\nkey ENTER\n";
constexpr const char* kUndo = "down 17\nkey Z\nup 17\n";

// What shows that a file was written again.
struct FileFacts {
    testing_support::Bytes bytes;
    ino_t inode = 0;
    struct timespec written = {};
    bool operator==(const FileFacts& other) const {
        return bytes == other.bytes && inode == other.inode && written.tv_sec == other.written.tv_sec &&
               written.tv_nsec == other.written.tv_nsec;
    }
};

FileFacts FactsOf(const fs::path& file) {
    FileFacts facts;
    struct stat st = {};
    if (stat(file.c_str(), &st) != 0) return facts;
    facts.bytes = testing_support::ReadBytes(file);
    facts.inode = st.st_ino;
    facts.written = st.st_mtim;
    return facts;
}

TEST(UnchangedSave, SaveWritesOnlyWhatChangedOrAFileThatIsNoLongerTheSame) {
    const struct {
        const char* what;
        std::string before;                              // from the start, with the JPEG opened
        std::function<void(const fs::path&)> meanwhile;  // done to the file while the program waits
        std::string after;                               // then, ending in a Save
        bool writes;
    } cases[] = {
        {"looked at", kOpen, nullptr, "key SOFT1\n", false},
        {"drawn on and taken back", std::string(kOpen) + kStroke + kUndo, nullptr, "key SOFT1\n", false},
        {"saved twice", std::string(kOpen) + kStroke + "key SOFT1\n", nullptr, "key SOFT1\n", false},
        {"handed a picture that is then taken back",
         std::string(kOpen) + "open \\My Documents\\My Pictures\\photo.jpg\n" + kUndo, nullptr, "key SOFT1\n", false},
        {"drawn on", std::string(kOpen) + kStroke, nullptr, "key SOFT1\n", true},
        {"deleted meanwhile", kOpen, [](const fs::path& file) { fs::remove(file); }, "key SOFT1\n", true},
        {"changed by another program", kOpen,
         [](const fs::path& file) {
             testing_support::Bytes bytes = testing_support::ReadBytes(file);
             bytes[bytes.size() / 2] ^= 0xFF;
             std::ofstream(file, std::ios::binary | std::ios::trunc)
                 .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
         },
         "key SOFT1\n", true},
        // Save File As over the same name, and Yes to replacing it.
        {"saved as itself", kOpen, nullptr, "menu File \"Save As\"\nkey SOFT1\nkey SOFT1\n", true},
    };
    // A JPEG as the program writes it.
    ProgramRun maker;
    ASSERT_EQ(maker.Run("menu File \"Save As\"\nkey BACK 5\ntype photo\nkey DOWN 3\nkey RIGHT\nkey SOFT1\n").status, 0);
    const fs::path made = maker.DeviceFile("\\My Documents\\My Pictures\\photo.jpg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        const fs::path pictures = run.DeviceFile("\\My Documents\\My Pictures");
        fs::create_directories(pictures);
        const fs::path file = pictures / "photo.jpg";
        fs::copy_file(made, file);
        testing_support::BackgroundRun background(run, c.before + run.DumpTo("ready.json"), c.after + "dump DUMP\n");
        ASSERT_TRUE(testing_support::WaitForDump(run.File("ready.json")));
        if (c.meanwhile) c.meanwhile(file);
        const FileFacts before = FactsOf(file);
        const testing_support::RunResult result = background.Finish();
        ASSERT_EQ(result.status, 0) << result.output;
        const FileFacts after = FactsOf(file);
        EXPECT_EQ(after == before, !c.writes);
        EXPECT_FALSE(after.bytes.empty());
        // Only Save As asks, whether to replace the file.
        EXPECT_EQ(run.LastDump().Texts("messageBoxes").size(), c.after.starts_with("menu") ? 1u : 0u);
        EXPECT_FALSE(run.LastDump().Flag("modified"));
        EXPECT_EQ(run.LastDump().Text("documentPath"), "\\My Documents\\My Pictures\\photo.jpg");
    }
}

}  // namespace
