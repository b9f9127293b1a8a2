// The main window as a user drives it: the real program, headless, with a
// script; the state is read back from its dumps and pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "resources/resource_ids.h"
#include "support/picture_files.h"
#include "support/run_program.h"

namespace {

using testing_support::Dump;
using testing_support::Filled;
using testing_support::ProgramRun;
using testing_support::ReadBmp;
using testing_support::WriteBmp;

const std::string kCopy = "menu Edit Copy\n";
const std::string kPaste = "menu Edit Paste\n";
// The script needs quotes around a menu item whose name contains a space.
const std::string kShowToolbox = "menu Options \"Show Toolbox\"\n";
const std::string kCursorWrap = "menu Options \"Cursor Wrap\"\n";

// The dump lists checked commands as texts, so callers convert the command id with std::to_string
// before looking for it.
bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(MainWindowRun, FirstStartShowsTheDefaultState) {
    ProgramRun run;
    auto result = run.Run("dump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump dump = run.LastDump();
    EXPECT_EQ(dump.Number("tool"), 1);
    EXPECT_EQ(dump.Number("penWidth"), 1);
    EXPECT_EQ(dump.Number("penColor"), 0);
    EXPECT_TRUE(dump.Flag("cursorWrap"));
    // Bit 2 goes with the toolbox: it is expected set here and clear once Show Toolbox has hidden
    // the strip.
    EXPECT_EQ(dump.Number("displayFlags") & 2, 2);
    // With no picture given, the program starts on a blank one the size of the client area.
    EXPECT_EQ(dump.Number("pictureWidth"), dump.Number("clientWidth"));
    EXPECT_EQ(dump.Number("pictureHeight"), dump.Number("clientHeight"));
    EXPECT_EQ(dump.Number("pictureBitsPerPixel"), 24);
    // A picture without a file reads as the text "null" for its path and -1 for its type.
    EXPECT_EQ(dump.Text("documentPath"), "null");
    EXPECT_EQ(dump.Number("documentType"), -1);
    EXPECT_EQ(dump.Text("activeTitle"), "Tintora");
    EXPECT_EQ(dump.Text("softKey1"), "Save");
    EXPECT_EQ(dump.Text("softKey2"), "Menu");
    auto checked = dump.Texts("checkedCommands");
    EXPECT_TRUE(Contains(checked, std::to_string(kShowToolboxCommand)));
    EXPECT_TRUE(Contains(checked, std::to_string(kCursorWrapCommand)));
    EXPECT_TRUE(Contains(checked, std::to_string(kPenToolCommand)));
}

// Both starts use the same ProgramRun and so share its home, which is how the second finds what
// the first saved. The dump comes from the second start only, since the first script takes none.
TEST(MainWindowRun, ExitSavesTheSettingsAndTheNextStartReadsThem) {
    ProgramRun run;
    // Eraser from the toolbox, cursor wrap off through Options, then Exit.
    auto first = run.Run("key 3\n" + kCursorWrap + "quit\n");
    ASSERT_EQ(first.status, 0) << first.output;
    auto second = run.Run("dump DUMP\n");
    ASSERT_EQ(second.status, 0) << second.output;
    Dump dump = run.LastDump();
    // The tool number is one less than the key that picks it: key 3 gives 2, the Eraser.
    EXPECT_EQ(dump.Number("tool"), 2);
    EXPECT_FALSE(dump.Flag("cursorWrap"));
    auto checked = dump.Texts("checkedCommands");
    EXPECT_FALSE(Contains(checked, std::to_string(kCursorWrapCommand)));
    EXPECT_TRUE(Contains(checked, std::to_string(kEraserToolCommand)));
}

// The first start leaves a chooser open, and the second start in the same home shows what was
// saved. Tool, colour and width must all still be the defaults, so neither the chooser nor the
// value under its frame may reach the settings.
TEST(MainWindowRun, ClosingWhileAChooserIsUpCancelsItThenExits) {
    // The script ends, or quits, with the chooser's frame moved off the
    // current value.
    for (const char* script : {"key 4\nkey RIGHT 3\nkey DOWN\n", "key 5\nkey DOWN 2\n",
                               "key 4\nkey RIGHT 3\nkey DOWN\nquit\n", "key 5\nkey DOWN 2\nquit\n"}) {
        SCOPED_TRACE(script);
        // A fresh run for each script keeps settings saved by one case from reaching the next.
        ProgramRun run;
        auto first = run.Run(script);
        ASSERT_EQ(first.status, 0) << first.output;
        auto second = run.Run("dump DUMP\n");
        ASSERT_EQ(second.status, 0) << second.output;
        Dump dump = run.LastDump();
        EXPECT_EQ(dump.Text("activeTitle"), "Tintora");
        EXPECT_EQ(dump.Number("tool"), 1);
        EXPECT_EQ(dump.Number("penColor"), 0);
        EXPECT_EQ(dump.Number("penWidth"), 1);
    }
}

TEST(MainWindowRun, BackEndsAStroke) {
    ProgramRun run;
    // The last RIGHT 3 comes after BACK and before the picture is written. If BACK had not ended
    // the stroke, those moves would show up as black pixels.
    auto result = run.Run(run.DumpTo("start.json") + "key ENTER\nkey RIGHT 3\nkey BACK\ndump DUMP\nkey RIGHT 3\n" +
                          run.PictureTo("p.bmp"));
    ASSERT_EQ(result.status, 0) << result.output;
    Dump start = run.ReadDump("start.json");
    EXPECT_FALSE(run.LastDump().Flag("active"));
    testing_support::Image picture = ReadBmp(run.File("p.bmp"));
    int x = static_cast<int>(start.Number("cursorX"));
    int y = static_cast<int>(start.Number("cursorY"));
    // Three one-pixel steps: the last point of the last one is left out.
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(picture.At(x + i, y), 0x000000u) << i;
    // Offset 3 is the end point left out of the line; 4 to 6 are where the cursor went after the
    // stroke had ended.
    for (int i = 3; i <= 6; ++i) EXPECT_EQ(picture.At(x + i, y), 0xFFFFFFu) << i;
}

// Four moves from the starting point give a block of 5, because both end pixels belong to the
// selection.
TEST(MainWindowRun, BackDropsAFloatingPasteWithoutPlacingIt) {
    ProgramRun run;
    // Select a 5 x 5 block, Copy, Paste, then Back.
    auto result = run.Run("key 1\nkey ENTER\nkey RIGHT 4\nkey DOWN 4\n" + kCopy + kPaste + run.DumpTo("pasting.json") +
                          "key BACK\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump pasting = run.ReadDump("pasting.json");
    EXPECT_TRUE(pasting.Flag("pasteMode"));
    EXPECT_EQ(pasting.Number("pasteWidth"), 5);
    EXPECT_EQ(pasting.Number("pasteHeight"), 5);
    Dump after = run.LastDump();
    EXPECT_FALSE(after.Flag("pasteMode"));
    // Leaving paste mode does not clear the size of the paste, so this still reads 5 and pasteMode
    // alone tells whether a paste is floating.
    EXPECT_EQ(after.Number("pasteWidth"), 5);
}

TEST(MainWindowRun, FiveDropsTheSelectionAndRunsThePenWidthChooser) {
    ProgramRun run;
    auto result =
        run.Run("key 1\nkey ENTER\nkey RIGHT 2\nkey 5\n" + run.DumpTo("chooser.json") + "key SOFT2\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump chooser = run.ReadDump("chooser.json");
    // This dump is taken with the chooser still up, so the selection has to be gone when the
    // chooser opens, not just once it closes.
    EXPECT_FALSE(chooser.Flag("active"));
    EXPECT_EQ(chooser.Text("activeTitle"), "Choose Pen Width");
    EXPECT_EQ(chooser.Text("softKey1"), "Done");
    EXPECT_EQ(chooser.Text("softKey2"), "Cancel");
    Dump after = run.LastDump();
    EXPECT_EQ(after.Number("tool"), 1);  // cancelled: back to the Pen
    EXPECT_EQ(after.Number("penWidth"), 1);
    EXPECT_FALSE(after.Flag("active"));
}

// The stroke begun with ENTER must still be active after the pound key, unlike after BACK, which
// ends it.
TEST(MainWindowRun, PoundScrollsTheStripAndLeavesThePenDown) {
    ProgramRun run;
    auto result = run.Run("key ENTER\nkey POUND\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(run.LastDump().Flag("active"));
}

TEST(MainWindowRun, HeldArrowAcceleratesAndAnyOtherKeyRestartsTheCount) {
    ProgramRun run;
    auto result = run.Run(run.DumpTo("start.json") + "hold RIGHT 5\n" + run.DumpTo("held.json") +
                          "down LEFT\ndown LEFT\ndown LEFT\nkey 0\ndown LEFT\nup LEFT\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    long long start = run.ReadDump("start.json").Number("cursorX");
    long long held = run.ReadDump("held.json").Number("cursorX");
    // The dumps on either side of the hold isolate its five moves, which add up to 10 pixels: 1,
    // then 2 three times, then 3. The presses to the left are measured from the second dump, hence
    // the reversed subtraction below.
    EXPECT_EQ(held - start, 1 + 2 + 2 + 2 + 3);
    EXPECT_EQ(held - run.LastDump().Number("cursorX"), 1 + 2 + 2 + 2);  // '0' restarted at 2, not 3
}

TEST(MainWindowRun, ShowToolboxTwiceReturnsToTheFirstState) {
    ProgramRun run;
    auto result = run.Run(kShowToolbox + run.DumpTo("hidden.json") + kShowToolbox + "dump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump hidden = run.ReadDump("hidden.json");
    // Hiding must show in three places at once: the strip's height, the display flag and the
    // menu's check mark.
    EXPECT_EQ(hidden.Number("stripHeight"), 0);
    EXPECT_EQ(hidden.Number("displayFlags") & 2, 0);
    EXPECT_FALSE(Contains(hidden.Texts("checkedCommands"), std::to_string(kShowToolboxCommand)));
    Dump shown = run.LastDump();
    EXPECT_GT(shown.Number("stripHeight"), 0);
    EXPECT_TRUE(Contains(shown.Texts("checkedCommands"), std::to_string(kShowToolboxCommand)));
}

// Ctrl+A opens About, and BACK closes it before Ctrl+Q is sent, so the second accelerator reaches
// the main window and not the dialog.
TEST(MainWindowRun, AcceleratorsOpenAboutAndLeaveCommandOneAlone) {
    ProgramRun run;
    auto result =
        run.Run("down 17\nkey A\nup 17\n" + run.DumpTo("about.json") + "key BACK\ndown 17\nkey Q\nup 17\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.ReadDump("about.json").Text("activeTitle"), "About");
    Dump after = run.LastDump();
    EXPECT_EQ(after.Text("activeTitle"), "Tintora");  // Ctrl+Q's command 1 closes nothing
    EXPECT_EQ(after.Number("tool"), 1);
}

TEST(MainWindowRun, CommandLinePathOpensWithoutBecomingTheDocument) {
    ProgramRun run;
    WriteBmp(run.File("in.bmp"), Filled(7, 5, 0xFF0000));
    auto result = run.Run("dump DUMP\n", {run.File("in.bmp").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    Dump dump = run.LastDump();
    EXPECT_EQ(dump.Number("pictureWidth"), 7);
    EXPECT_EQ(dump.Number("pictureHeight"), 5);
    // The picture's type is set from the opened file, while its path stays "null" as for a new
    // picture.
    EXPECT_EQ(dump.Text("documentPath"), "null");
    EXPECT_EQ(dump.Number("documentType"), 1);
}

TEST(MainWindowRun, UnreadableCommandLinePathLeavesTheBlankPictureSilently) {
    ProgramRun run;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program starts.
    std::ofstream(run.File("bad.bmp")) << "not a picture";
    auto result = run.Run("dump DUMP\n", {run.File("bad.bmp").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    Dump dump = run.LastDump();
    // A picture still the size of the client area means that the failed open left the blank one in
    // place, and the empty list below that no message was shown.
    EXPECT_EQ(dump.Number("pictureWidth"), dump.Number("clientWidth"));
    EXPECT_TRUE(dump.Texts("messageBoxes").empty());
}

TEST(MainWindowRun, SecondStartHandsItsPathToTheFirst) {
    ProgramRun run;
    WriteBmp(run.File("handed.bmp"), Filled(9, 4, 0x00FF00));
    // The first copy's first dump says its window is up; only then is there
    // anything to hand over to. The second start returns once the first has
    // opened the picture.
    testing_support::BackgroundRun first(run, run.DumpTo("up.json"), "dump DUMP\n");
    ASSERT_TRUE(testing_support::WaitForDump(run.File("up.json")));
    // Constructed on the first run's home, so that the second start can find the copy already
    // running there; a home of its own would make it an independent program.
    ProgramRun second(run.home());
    auto handed = second.Run("", {run.File("handed.bmp").string()});
    EXPECT_EQ(handed.status, 0) << handed.output;
    auto result = first.Finish();
    ASSERT_EQ(result.status, 0) << result.output;
    // The result is read from the first copy's dump: a 9 x 4 picture there proves that the first
    // copy opened the path given to the second.
    Dump dump = run.LastDump();
    EXPECT_EQ(dump.Number("pictureWidth"), 9);
    EXPECT_EQ(dump.Number("pictureHeight"), 4);
    EXPECT_TRUE(dump.Texts("messageBoxes").empty());
}

}  // namespace
