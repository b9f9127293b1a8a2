// Pictures from outside that cannot be read, given on the command line or
// handed over as a second start or a drop does: the phone stays silent and
// its picture as it was, and the host's line says why, with the reason the
// readers found.
#include <gtest/gtest.h>

#include <functional>

#include "faults/fault_files.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Dump;
using testing_support::ProgramRun;

// The program is expected to give this reason by content, not extension: the rows for a text file
// named .png and for an empty .jpg both use it.
constexpr const char* kNotAPicture = "not a BMP, JPEG, PNG or GIF picture";

struct OutsidePicture {
    const char* name;
    const char* file;
    // An entry built from nullptr tests false and makes a folder; one that returns no bytes still
    // makes a file, of length zero.
    std::function<faults::Bytes()> bytes;  // none: a folder of that name
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OutsidePicture; without it a failure would print the struct's raw bytes.
void PrintTo(const OutsidePicture& picture, std::ostream* out) { *out << picture.name; }

faults::Bytes Text(const std::string& text) { return faults::Bytes(text.begin(), text.end()); }

class NotOpened : public testing::TestWithParam<OutsidePicture> {};

TEST_P(NotOpened, OnTheCommandLineOrHandedOverSaysWhyAndChangesNothing) {
    const OutsidePicture& p = GetParam();
    ProgramRun run;
    const fs::path file = run.File(p.file);
    if (p.bytes) {
        faults::WriteBytes(file, p.bytes());
    } else {
        fs::create_directories(file);
    }
    // The notice carries the bare file name, not the host path, and is matched whole: the HugeBmp
    // row expects "Not opened: huge.bmp: too large".
    const std::string word = std::string("Not opened: ") + p.file + ": " + p.reason;
    // Both rounds use the same home and file, and each starts the program anew. The list of
    // exactly one notice below therefore also fails if the first round's notice came back in the
    // second.
    for (bool handedOver : {false, true}) {
        SCOPED_TRACE(handedOver ? "handed over" : "on the command line");
        auto result =
            handedOver ? run.Run("open " + file.string() + "\ndump DUMP\n") : run.Run("dump DUMP\n", {file.string()});
        ASSERT_EQ(result.status, 0) << result.output;
        Dump dump = run.LastDump();
        EXPECT_EQ(dump.Texts("notices"), std::vector<std::string>{word});
        EXPECT_EQ(dump.Texts("messageBoxes"), std::vector<std::string>{});
        // A picture as wide as the client area and a document path of "null" show that the
        // starting picture is still there.
        EXPECT_EQ(dump.Number("pictureWidth"), dump.Number("clientWidth"));
        EXPECT_EQ(dump.Text("documentPath"), "null");
    }
}

// The name of each row becomes part of its test's name, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, NotOpened,
    testing::Values(
        OutsidePicture{"Words", "notes.png", [] { return Text("a shopping list, not a picture"); }, kNotAPicture},
        OutsidePicture{"Empty", "empty.jpg", [] { return faults::Bytes(); }, kNotAPicture},
        OutsidePicture{"HugeBmp", "huge.bmp", [] { return faults::BmpClaiming(30000, 30000, 24); }, "too large"},
        OutsidePicture{"HugeJpeg", "huge.jpg", [] { return faults::JpegClaiming(60000, 60000); }, "too large"},
        OutsidePicture{"HugePng", "huge.png", [] { return faults::PngClaiming(30000, 30000); }, "too large"},
        OutsidePicture{"HugeGif", "huge.gif", [] { return faults::GifClaiming(65000, 65000, true); }, "too large"},
        // Each begins as its format does and then makes no sense.
        OutsidePicture{"BrokenBmp", "broken.bmp", [] { return Text("BM and then nothing of a header"); },
                       "cannot be read"},
        OutsidePicture{"BrokenJpeg", "broken.jpg", [] { return Text("\xFF\xD8\xFF\x01 and then nothing of a frame"); },
                       "cannot be read"},
        OutsidePicture{"BrokenPng", "broken.png", [] { return Text("\x89PNG\r\n\x1A\n and then nothing of a header"); },
                       "cannot be read"},
        OutsidePicture{"Folder", "folder.bmp", nullptr, "cannot be read"}),
    [](const testing::TestParamInfo<OutsidePicture>& info) { return info.param.name; });

// The counterpart to the refusals: one session gets the same good file both as an argument and
// through `open`, and neither may leave a notice. The width of 30 proves that the picture really
// opened, so the silence is not that of a file never tried.
TEST(NotOpened, APictureThatOpensSaysNothing) {
    ProgramRun run;
    const fs::path file = run.File("fine.bmp");
    testing_support::WriteBmp(file, testing_support::Filled(30, 20, 0x336699));
    auto result = run.Run("open " + file.string() + "\ndump DUMP\n", {file.string()});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.LastDump().Texts("notices"), std::vector<std::string>{});
    EXPECT_EQ(run.LastDump().Number("pictureWidth"), 30);
}

}  // namespace
