// The program's dialogs as a user reaches them: the real program, headless,
// driven by a script through the toolbox and the menu.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

using testing_support::Dump;
using testing_support::ProgramRun;

// Each opens its dialog and ends in a newline, so key lines can be joined straight after it.
const std::string kChooseColor = "menu Tools \"Choose Color\"\n";
const std::string kNew = "menu File New\n";
const std::string kProperties = "menu File Properties\n";

// Each case runs the program twice on one ProgramRun: the first run makes the choice and quits,
// the second only dumps, so the value it shows must have been kept.
TEST(DialogsRun, AChoiceFromTheToolboxSelectsThePenAndIsKeptAcrossRuns) {
    struct Case {
        const char* what;
        const char* keys;
        const char* field;
        long long value;
    };
    // Red is the low byte of a colour, so (255, 102, 0) is 0x66 << 8 | 0xFF, that is 0x0066FF.
    const Case cases[] = {
        // Black is the first cell; Left wraps to the row's last, (255, 102, 0).
        {"colour", "key 4\nkey LEFT\nkey ENTER\n", "penColor", 0x0066FF},
        // From the Selection tool; Up from 1 px wraps to 8 px.
        {"pen width", "key 1\nkey 5\nkey UP\nkey ENTER\n", "penWidth", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new ProgramRun for each case, so that the colour case leaves nothing behind for the
        // pen width case.
        ProgramRun run;
        auto result = run.Run(std::string(c.keys) + "dump DUMP\nquit\n");
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(run.LastDump().Number(c.field), c.value);
        EXPECT_EQ(run.LastDump().Number("tool"), 1);

        result = run.Run("dump DUMP\n");
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(run.LastDump().Number(c.field), c.value);
    }
}

// Key 1 picks the Selection tool first, so that ending on tool 1 is a change. Up moves the
// highlight before Cancel, which gives the dialog a choice to throw away; penColor must still be
// 0, black.
TEST(DialogsRun, CancelledColourChooserLeavesTheColourAndSelectsThePen) {
    ProgramRun run;
    auto result = run.Run("key 1\n" + kChooseColor + run.DumpTo("open.json") + "key UP\nkey SOFT2\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump open = run.ReadDump("open.json");
    EXPECT_EQ(open.Text("activeTitle"), "Choose Color");
    EXPECT_EQ(open.Text("softKey1"), "Done");
    EXPECT_EQ(open.Text("softKey2"), "Cancel");
    EXPECT_EQ(run.LastDump().Number("penColor"), 0);
    EXPECT_EQ(run.LastDump().Number("tool"), 1);
    EXPECT_EQ(run.LastDump().Text("activeTitle"), "Tintora");
}

// Width has the focus when the dialog opens. The BACKs clear the number already there, which typed
// digits would otherwise add to; Down goes on to Height.
TEST(DialogsRun, NewImageOfTheSizeEntered) {
    ProgramRun run;
    auto result = run.Run(kNew + "key BACK 4\ntype 100\nkey DOWN\nkey BACK 4\ntype 50\nkey ENTER\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.LastDump().Number("pictureWidth"), 100);
    EXPECT_EQ(run.LastDump().Number("pictureHeight"), 50);
}

// With no BACK first, the 9 joins the proposed width and makes it too large. The first Enter after
// that closes only the message box, and SOFT2 then cancels the dialog.
TEST(DialogsRun, NewImageTooLargeIsRefusedAndTheDialogStays) {
    ProgramRun run;
    auto result = run.Run(run.DumpTo("before.json") + kNew + "type 9\nkey ENTER\n" + run.DumpTo("box.json") +
                          "key ENTER\n" + run.DumpTo("after.json") + "key SOFT2\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump before = run.ReadDump("before.json");
    EXPECT_EQ(run.ReadDump("box.json").Text("activeTitle"), "Incorrect value");
    EXPECT_EQ(run.ReadDump("after.json").Text("activeTitle"), "New Image");
    EXPECT_EQ(run.LastDump().Number("pictureWidth"), before.Number("pictureWidth"));
    EXPECT_EQ(run.LastDump().Number("pictureHeight"), before.Number("pictureHeight"));
}

TEST(DialogsRun, PropertiesOfAnUnsavedPictureCloseWithDone) {
    ProgramRun run;
    // The first dump stands before SOFT1, while the dialog is still the active window.
    auto result = run.Run(kProperties + run.DumpTo("open.json") + "key SOFT1\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump open = run.ReadDump("open.json");
    EXPECT_EQ(open.Text("activeTitle"), "Image Properties");
    EXPECT_EQ(open.Text("softKey1"), "Done");
    EXPECT_EQ(run.LastDump().Text("activeTitle"), "Tintora");
}

}  // namespace
