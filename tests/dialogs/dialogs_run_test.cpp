// The program's dialogs as a user reaches them: the real program, headless,
// driven by a script through the toolbox and the menu.
#include <gtest/gtest.h>

#include "support/menu_keys.h"
#include "support/run_program.h"

namespace {

using testing_support::Dump;
using testing_support::MenuKeys;
using testing_support::ProgramRun;

// The menu path: Menu, then the item numbers of its popups.
const std::string kChooseColor = MenuKeys({u"Tools", u"Choose Color"});
const std::string kNew = MenuKeys({u"File", u"New"});
const std::string kProperties = MenuKeys({u"File", u"Properties"});

TEST(DialogsRun, ColourChosenFromTheToolboxIsKeptAcrossRuns) {
    ProgramRun run;
    // Black is the first cell; Left wraps to the row's last, (255, 102, 0).
    auto result = run.Run("key 4\nkey LEFT\nkey ENTER\ndump DUMP\nquit\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.LastDump().Number("penColor"), 0x0066FF);
    EXPECT_EQ(run.LastDump().Number("tool"), 1);

    result = run.Run("dump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.LastDump().Number("penColor"), 0x0066FF);
}

TEST(DialogsRun, CancelledColourChooserLeavesTheColourAndSelectsThePen) {
    ProgramRun run;
    auto result = run.Run(std::string("key 1\n") + kChooseColor + "dump " + run.File("open.json").string() +
                          "\nkey UP\nkey SOFT2\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump open = Dump::Read(run.File("open.json"));
    EXPECT_EQ(open.Text("activeTitle"), "Choose Color");
    EXPECT_EQ(open.Text("softKey1"), "Done");
    EXPECT_EQ(open.Text("softKey2"), "Cancel");
    EXPECT_EQ(run.LastDump().Number("penColor"), 0);
    EXPECT_EQ(run.LastDump().Number("tool"), 1);
    EXPECT_EQ(run.LastDump().Text("activeTitle"), "Tintora");
}

TEST(DialogsRun, PenWidthFromTheToolboxWrapsUpwards) {
    ProgramRun run;
    auto result = run.Run("key 1\nkey 5\nkey UP\nkey ENTER\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.LastDump().Number("penWidth"), 8);
    EXPECT_EQ(run.LastDump().Number("tool"), 1);
}

TEST(DialogsRun, NewImageOfTheSizeEntered) {
    ProgramRun run;
    auto result = run.Run(std::string(kNew) + "key BACK 4\ntype 100\nkey DOWN\nkey BACK 4\ntype 50\nkey ENTER\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.LastDump().Number("pictureWidth"), 100);
    EXPECT_EQ(run.LastDump().Number("pictureHeight"), 50);
}

TEST(DialogsRun, NewImageTooLargeIsRefusedAndTheDialogStays) {
    ProgramRun run;
    auto result = run.Run("dump " + run.File("before.json").string() + "\n" + kNew + "type 9\nkey ENTER\ndump " +
                          run.File("box.json").string() + "\nkey ENTER\ndump " + run.File("after.json").string() +
                          "\nkey SOFT2\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump before = Dump::Read(run.File("before.json"));
    EXPECT_EQ(Dump::Read(run.File("box.json")).Text("activeTitle"), "Incorrect value");
    EXPECT_EQ(Dump::Read(run.File("after.json")).Text("activeTitle"), "New Image");
    EXPECT_EQ(run.LastDump().Number("pictureWidth"), before.Number("pictureWidth"));
    EXPECT_EQ(run.LastDump().Number("pictureHeight"), before.Number("pictureHeight"));
}

TEST(DialogsRun, PropertiesOfAnUnsavedPictureCloseWithDone) {
    ProgramRun run;
    auto result = run.Run(std::string(kProperties) + "dump " + run.File("open.json").string() +
                          "\nkey SOFT1\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    Dump open = Dump::Read(run.File("open.json"));
    EXPECT_EQ(open.Text("activeTitle"), "Image Properties");
    EXPECT_EQ(open.Text("softKey1"), "Done");
    EXPECT_EQ(run.LastDump().Text("activeTitle"), "Tintora");
}

}  // namespace
