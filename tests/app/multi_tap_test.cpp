// Letters from the keypad's number keys, as a user types a file name with
// them: the real program, headless, driven by `pad` lines (a press of the
// keypad's button), with the script's `sleep` as the pause that keeps a
// letter.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/picture_files.h"
#include "support/run_program.h"

namespace {

using testing_support::ProgramRun;

constexpr const char* kPictures = "\\My Documents\\My Pictures\\";
// Save on a new picture opens Save File As; Back clears the suggested
// "Image" from the name field, which has the focus.
constexpr const char* kNameField = "key SOFT1\nkey BACK 5\n";

TEST(MultiTap, TheKeypadTypesANameLetterByLetterAndTheFileIsSavedUnderIt) {
    ProgramRun run;
    // c is 2 three times, a is 2 again after a pause, t is 8.
    auto result = run.Run(std::string(kNameField) + "pad 2 3\nsleep 1000\npad 2\npad 8\nkey SOFT1\ndump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.LastDump().Text("documentPath"), std::string(kPictures) + "cat.bmp");
    EXPECT_TRUE(std::filesystem::exists(run.DeviceFile(std::string(kPictures) + "cat.bmp")));
}

TEST(MultiTap, PoundSwitchesToDigitsBackTakesThePendingLetterAndTheKeyboardStillTypesItsOwn) {
    ProgramRun run;
    const std::string script = std::string(kNameField) +
                               "pad 7 6\n"       // p q r s 7, then p again
                               "pad POUND\n"     // 123: the p is kept
                               "pad 4 2\n"       // 44
                               "pad POUND\n"     // abc
                               "pad 9 2\n"       // x, pending ...
                               "key BACK\n"      // ... and taken away
                               "pad 0\npad 3\n"  // a space, then d
                               "key 2\n"         // the keyboard's 2 keeps the d and is a 2
                               "type z\n"
                               "key SOFT1\ndump DUMP\n";
    auto result = run.Run(script);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.LastDump().Text("documentPath"), std::string(kPictures) + "p44 d2z.bmp");
}

TEST(MultiTap, ThePendingLetterIsShownSelectedUntilThePauseKeepsIt) {
    ProgramRun run;
    auto result = run.Run(std::string(kNameField) + "pad 2 3\n" + run.ScreenshotTo("pending.png") + "sleep 1000\n" +
                          run.ScreenshotTo("kept.png") + "key BACK\ntype c\n" + run.ScreenshotTo("typed.png"));
    ASSERT_EQ(result.status, 0) << result.output;
    const testing_support::Image pending = testing_support::ReadPng(run.File("pending.png"));
    const testing_support::Image kept = testing_support::ReadPng(run.File("kept.png"));
    const testing_support::Image typed = testing_support::ReadPng(run.File("typed.png"));
    ASSERT_GT(pending.width, 0);
    EXPECT_GT(testing_support::DifferentPixels(pending, kept), 0) << "the pending c is not marked";
    EXPECT_EQ(testing_support::DifferentPixels(kept, typed), 0) << "a kept letter looks like a typed one";
}

TEST(MultiTap, TheNewImageFieldsTakeDigitsFromTheKeypad) {
    ProgramRun run;
    // Width 128 (1, 2, 8: no letters in a number field), height 66 (6 twice
    // is two digits, not m then n).
    auto result = run.Run(
        "menu File New\nkey UP\nkey BACK 4\npad 1\npad 2\npad 8\nkey DOWN\nkey BACK 4\npad 6 2\nkey ENTER\n"
        "dump DUMP\n");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(run.LastDump().Number("pictureWidth"), 128);
    EXPECT_EQ(run.LastDump().Number("pictureHeight"), 66);
}

}  // namespace
