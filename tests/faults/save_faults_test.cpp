// Saving when the store refuses: the real program, headless, saves into a
// small tmpfs over the picture folder that is full or read-only. The file
// already there stays byte for byte, nothing else is left behind and the
// user is told.
#include <gtest/gtest.h>

#include <algorithm>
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
    script += "dump " + run.File("error.json").string() + "\nkey ENTER\ndump DUMP\n";
    auto result = run.Run(script, {source.string()});
    ASSERT_EQ(result.status, 0) << result.output;

    auto shown = testing_support::Dump::Read(run.File("error.json"));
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

INSTANTIATE_TEST_SUITE_P(
    Stores, SaveFault,
    testing::Values(StoreFault{"FullBmp", "source.bmp", "Image.bmp", false, true},
                    StoreFault{"FullJpeg", "source.jpg", "Image.jpg", false, true},
                    StoreFault{"FullNewJpeg", "source.jpg", "Image.jpg", false, false},
                    StoreFault{"ReadOnlyBmp", "source.bmp", "Image.bmp", true, true},
                    StoreFault{"ReadOnlyNewBmp", "source.bmp", "Image.bmp", true, false},
                    StoreFault{"ReadOnlyNewJpeg", "source.jpg", "Image.jpg", true, false}),
    [](const testing::TestParamInfo<StoreFault>& info) { return info.param.name; });

}  // namespace
