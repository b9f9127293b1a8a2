// What a person does that moves or replaces what the screen shows, with the
// screen-truth check on: after each line the screen must be what the
// windows paint from nothing, on the small profiles as on the default one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/picture_files.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;

const std::string kNew = "menu File New\n";
const std::string kOpen = "menu File Open\n";
const std::string kPasteFrom = "menu Edit \"Paste From\"\n";
const std::string kShowToolbox = "menu Options \"Show Toolbox\"\n";
const std::string kCopyPaste = "menu Edit Copy\nmenu Edit Paste\n";
// A picture shorter and narrower than every profile's client area, the
// only file in the pictures folder (so Open's Enter takes it).
constexpr int kSmallWidth = 100;
constexpr int kSmallHeight = 80;

struct Case {
    const char* what;
    std::string script;
};

// A script too long for its case's line goes below the name, wrapped by hand.
// clang-format off
const Case kCases[] = {
    {"New replaces a drawn picture at once",
     "key ENTER\nhold RIGHT 10\nkey ENTER\n" + std::string(kNew) + "key BACK 4\ntype 100\nkey ENTER\n"},
    {"Open shows the opened picture at once",
     "key ENTER\nhold DOWN 10\nkey ENTER\n" + std::string(kOpen) + "key ENTER\n"},
    {"Paste From floats the file's picture at once and places it",
     std::string(kPasteFrom) + "key ENTER\nhold RIGHT 20\nhold DOWN 70\nkey ENTER\n"},
    {"the pen's icon leaves no trail", "key 2\nhold LEFT 40\nhold DOWN 40\nhold RIGHT 25\nhold UP 60\n"},
    {"the eraser's icon and square leave no trail",
     "key 3\nhold LEFT 40\nhold DOWN 40\nkey ENTER\nhold RIGHT 30\nhold UP 20\nkey ENTER\n"},
    {"a stylus drag leaves no icons behind", "key 2\npress 20 30\ndrag 150 200\ndrag 30 180\nrelease 60 40\n"},
    {"a wide stroke shows whole, however long the drag",
     "key 5\nkey DOWN 7\nkey ENTER\nkey 2\npress 40 60\ndrag 100 150\nrelease 100 150\n"},
    {"the selection outline follows the cursor",
     "key 1\nkey ENTER\nhold RIGHT 30\nhold DOWN 30\nhold LEFT 50\nhold UP 45\nkey ENTER\n"},
    {"the paste frame moves whole",
     "key 1\nkey ENTER\nhold RIGHT 8\nhold DOWN 8\n" + std::string(kCopyPaste) +
         "hold RIGHT 30\nhold DOWN 60\nhold LEFT 45\nkey ENTER\n"},
    {"hiding the strip under a short picture shows the background",
     std::string(kOpen) + "key ENTER\n" + kShowToolbox + "hold DOWN 60\nhold RIGHT 20\n" + kShowToolbox +
         "hold LEFT 30\n"},
    {"the strip hidden and shown under a full picture",
     std::string(kShowToolbox) + "hold DOWN 80\nhold LEFT 30\n" + kShowToolbox + "hold DOWN 5\nhold RIGHT 40\n"},
};
// clang-format on

// Where failed checks leave their PNGs: the suite's folder when it names
// one, so that they outlive the run's home.
fs::path TruthFolder(const ProgramRun& run) {
    const char* folder = std::getenv("TINTORA_SCREEN_TRUTH");
    return folder && *folder ? fs::path(folder) : run.File("screen-truth");
}

TEST(ScreenTruthRun, TheScreenIsWhatTheWindowsPaintAfterEveryLine) {
    for (const char* profile : {"smartphone", "smartphone-176", "smartphone-qwerty"}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(profile) + ": " + c.what);
            ProgramRun run;
            fs::path pictures = run.DeviceFile("\\My Documents\\My Pictures");
            fs::create_directories(pictures);
            testing_support::WriteBmp(pictures / "small.bmp",
                                      testing_support::Filled(kSmallWidth, kSmallHeight, 0x3366CC));
            auto result = run.Run(c.script, {"--profile", profile, "--screen-truth", TruthFolder(run).string()});
            EXPECT_EQ(result.status, 0) << result.output;
        }
    }
}

}  // namespace
