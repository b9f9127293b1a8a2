// The picture's history as a user meets it in the real program, headless:
// undo and redo of every kind of step, byte for byte, from the keys; the
// keys doing nothing while a menu or a dialog is up; whether the picture
// holds unsaved changes.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/picture_files.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Dump;
using testing_support::ProgramRun;
using testing_support::ReadBytes;

// The modifiers are given by virtual key code, 17 for Ctrl and 16 for Shift, and held down around
// the letter. Each of these strings ends by letting its modifiers up again, because the scripts
// append further keys that must arrive without them.
const std::string kUndo = "down 17\nkey Z\nup 17\n";
const std::string kRedo = "down 17\nkey Y\nup 17\n";
const std::string kShiftRedo = "down 17\ndown 16\nkey Z\nup 16\nup 17\n";
constexpr const char* kPictures = "\\My Documents\\My Pictures\\";

// Every kind of step, each from the tool it needs back to the Pen.
struct Step {
    // Shown as the trace when a check fails, so a failure names the step and not just its number.
    const char* what;
    std::string keys;
};

// The steps run in this order within one program run, each on the picture the one before it left.
// The test's closing checks name states 6, 7 and 8, which are New, Open and the picture handed in,
// so adding or moving a step ahead of them shifts those numbers.
std::vector<Step> EveryKindOfStep(const ProgramRun& run) {
    // Screen points: the stylus stroke runs through the first block, the
    // key stroke through the second.
    const std::string selectStylusStroke = "key 1\npress 30 40\ndrag 120 90\nrelease 120 90\n";
    const std::string selectKeyStroke = "key 1\npress 110 140\ndrag 180 160\nrelease 180 160\n";
    // Open only presses ENTER, so it relies on the dialog offering a.bmp first, which the test
    // confirms through documentPath. New empties each size field with four BACKs before typing 200
    // and 150.
    return {
        {"a pen stroke from the keys", "key ENTER\nhold RIGHT 15\nkey DOWN 4\nkey ENTER\n"},
        {"a stylus stroke", "press 20 30\ndrag 60 80\ndrag 100 40\nrelease 100 40\n"},
        {"an eraser stroke", "key 3\nkey ENTER\nhold LEFT 12\nkey ENTER\nkey 2\n"},
        {"Clear", selectStylusStroke + "menu Edit Clear\nkey 2\n"},
        {"a committed paste",
         selectKeyStroke + "menu Edit Copy\nmenu Edit Paste\n" + "key RIGHT 30\nkey ENTER\nkey 2\n"},
        {"New", "menu File New\nkey BACK 4\ntype 200\nkey DOWN\nkey BACK 4\ntype 150\nkey ENTER\n"},
        {"Open", "menu File Open\nkey ENTER\n"},
        {"a picture handed in", "open " + run.DeviceFile(std::string(kPictures) + "b.bmp").string() + "\n"},
    };
}

// What a step must bring back besides the pixels.
void ExpectSameDocument(const Dump& a, const Dump& b) {
    for (const char* field : {"pictureWidth", "pictureHeight", "documentType"})
        EXPECT_EQ(a.Number(field), b.Number(field)) << field;
    EXPECT_EQ(a.Text("documentPath"), b.Text("documentPath"));
}

// One script records the picture and the dump after each step, then after each undo, then after
// each redo. With 8 steps that gives done0 to done8, undone7 down to undone0, and redone1 to
// redone8. The number in a name is the count of steps in force at that moment, so files with the
// same number must match.
TEST(HistoryRun, EveryKindOfStepIsTakenBackAndDoneAgainByteForByte) {
    ProgramRun run;
    fs::path pictures = run.DeviceFile(kPictures);
    fs::create_directories(pictures);
    // The colour depends on both x and y, so a shifted or mirrored picture would not compare
    // equal. At x 10, y 20 it is 0x00143C; the largest parts, 178 and 207, still fit in a byte.
    testing_support::WriteBmp(pictures / "a.bmp", 90, 70, [](int x, int y) { return uint32_t(x * 2 << 8 | y * 3); });
    testing_support::WriteBmp(pictures / "b.bmp", testing_support::Filled(33, 21, 0x2080C0));
    const std::vector<Step> steps = EveryKindOfStep(run);
    const int count = static_cast<int>(steps.size());
    auto state = [&](const std::string& name) { return run.PictureTo(name + ".bmp") + run.DumpTo(name + ".json"); };
    std::string script = state("done0");
    for (int i = 1; i <= count; ++i) script += steps[i - 1].keys + state("done" + std::to_string(i));
    // The first undo leaves one step fewer in force, so the numbering starts at count - 1.
    for (int i = count - 1; i >= 0; --i) script += kUndo + state("undone" + std::to_string(i));
    // Odd steps are redone with Ctrl+Y and even ones with Ctrl+Shift+Z, which covers both bindings
    // in one pass.
    for (int i = 1; i <= count; ++i) script += (i % 2 ? kRedo : kShiftRedo) + state("redone" + std::to_string(i));
    auto result = run.Run(script);
    ASSERT_EQ(result.status, 0) << result.output;

    for (int i = 0; i <= count; ++i) {
        SCOPED_TRACE(i == 0 ? "the start" : steps[i - 1].what);
        const std::string n = std::to_string(i);
        const auto done = ReadBytes(run.File("done" + n + ".bmp"));
        // If a step changed nothing, its undo check would pass without proving anything, so each
        // picture must differ from the one before.
        if (i > 0) {
            EXPECT_NE(done, ReadBytes(run.File("done" + std::to_string(i - 1) + ".bmp")));
        }
        EXPECT_EQ(run.ReadDump("done" + n + ".json").Number("undoSteps"), i);
        // The last state is never reached by an undo, so it has no undone file; likewise state 0
        // has no redone file.
        if (i < count) {
            EXPECT_EQ(ReadBytes(run.File("undone" + n + ".bmp")), done);
            ExpectSameDocument(run.ReadDump("undone" + n + ".json"), run.ReadDump("done" + n + ".json"));
            // Steps taken back stay available for redo: at undone5 that is 8 - 5 = 3.
            EXPECT_EQ(run.ReadDump("undone" + n + ".json").Number("redoSteps"), count - i);
        }
        if (i > 0) {
            EXPECT_EQ(ReadBytes(run.File("redone" + n + ".bmp")), done);
            ExpectSameDocument(run.ReadDump("redone" + n + ".json"), run.ReadDump("done" + n + ".json"));
        }
    }
    EXPECT_EQ(run.ReadDump("done6.json").Number("pictureWidth"), 200);
    EXPECT_EQ(run.ReadDump("done7.json").Text("documentPath"), std::string(kPictures) + "a.bmp");
    EXPECT_EQ(run.ReadDump("done8.json").Number("pictureWidth"), 33);
}

// Both counts must be exactly 1000, so a history that dropped its oldest steps or merged
// neighbouring dots would fail here.
TEST(HistoryRun, AThousandDotsAreTakenBackOneByOneToThePictureTheyWereDrawnOn) {
    constexpr int kSteps = 1000;
    ProgramRun run;
    std::string script = run.PictureTo("start.bmp");
    // A dot, a step right: each dot a step of its own, wrapping across the picture.
    for (int i = 0; i < kSteps; ++i) script += "key ENTER\nkey ENTER\nkey RIGHT\n";
    script += run.DumpTo("drawn.json");
    for (int i = 0; i < kSteps; ++i) script += kUndo;
    auto result = run.Run(script + run.PictureTo("back.bmp") + "dump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.ReadDump("drawn.json").Number("undoSteps"), kSteps);
    EXPECT_EQ(run.LastDump().Number("undoSteps"), 0);
    EXPECT_EQ(run.LastDump().Number("redoSteps"), kSteps);
    EXPECT_EQ(ReadBytes(run.File("back.bmp")), ReadBytes(run.File("start.bmp")));
}

// The first stroke is finished and kept in one.bmp; the second is still being drawn when Ctrl+Z
// arrives. That undo must end the second stroke and take back only it, leaving one step and the
// picture of one.bmp. The same keys are then sent with the menu open and again with the New dialog
// open.
TEST(HistoryRun, UndoEndsAStrokeUnderWayAndTheKeysDoNothingWhileAMenuOrADialogIsUp) {
    ProgramRun run;
    auto result =
        run.Run("key ENTER\nkey RIGHT 5\nkey ENTER\n" + run.PictureTo("one.bmp") + "key ENTER\nkey DOWN 5\n" + kUndo +
                run.DumpTo("ended.json") + run.PictureTo("back.bmp") + "key SOFT2\n" + kUndo + run.DumpTo("menu.json") +
                "key BACK\nmenu File New\n" + kUndo + kRedo + run.DumpTo("dialog.json") + "key SOFT2\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump ended = run.ReadDump("ended.json");
    EXPECT_FALSE(ended.Flag("active"));
    EXPECT_EQ(ended.Number("undoSteps"), 1);
    EXPECT_EQ(ReadBytes(run.File("back.bmp")), ReadBytes(run.File("one.bmp")));
    Dump menu = run.ReadDump("menu.json");
    EXPECT_TRUE(menu.Flag("menuOpen"));
    EXPECT_EQ(menu.Number("undoSteps"), 1);
    Dump dialog = run.ReadDump("dialog.json");
    EXPECT_EQ(dialog.Text("activeTitle"), "New Image");
    EXPECT_EQ(dialog.Number("undoSteps"), 1);
    // The second stroke is still there to be redone, so the undo recorded it before taking it
    // back.
    EXPECT_EQ(dialog.Number("redoSteps"), 1);
    EXPECT_EQ(run.LastDump().Number("undoSteps"), 1);
}

TEST(HistoryRun, OnAKeyboardProfileTheKeysPickNoToolboxCell) {
    ProgramRun run;
    auto result = run.Run("key ENTER\nkey RIGHT 5\nkey ENTER\n" + kUndo + kRedo + "dump DUMP\n",
                          {"--profile", "smartphone-qwerty"});
    ASSERT_EQ(result.status, 0) << result.output;
    Dump dump = run.LastDump();
    // One stroke, undone and redone, counts as one step again. A selected index other than 1 would
    // mean that the Z or the Y had also reached the toolbox.
    EXPECT_EQ(dump.Number("undoSteps"), 1);
    EXPECT_EQ(dump.Number("toolboxSelectedIndex"), 1);
}

TEST(HistoryRun, APictureIsModifiedFromItsFirstStrokeUntilItIsSaved) {
    ProgramRun run;
    // Five BACKs clear the suggested name before the new one is typed. The extension is not typed;
    // the path checked at the end shows that the program adds .bmp.
    const std::string saveAs = "menu File \"Save As\"\nkey BACK 5\ntype kept\nkey SOFT1\n";
    auto result = run.Run(run.DumpTo("start.json") + "key ENTER\nkey RIGHT 3\nkey ENTER\n" + run.DumpTo("drawn.json") +
                          saveAs + "dump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_FALSE(run.ReadDump("start.json").Flag("modified"));
    EXPECT_TRUE(run.ReadDump("drawn.json").Flag("modified"));
    EXPECT_FALSE(run.LastDump().Flag("modified"));
    EXPECT_EQ(run.LastDump().Text("documentPath"), "\\My Documents\\My Pictures\\kept.bmp");
}

}  // namespace
