/*
 * Drives the dialog that asks for a new picture's width and height with key scripts. Scripts and
 * checks are set up before DoModal, which returns once the keys have closed the dialog: 0 when the
 * size was accepted, 1 when it was cancelled. The checks run at the script's dump lines, while the
 * window exists, and copy what they read into locals that are compared afterwards. After a refusal
 * or a cancel the dialog's width and height are expected to be the ones it was given.
 */
#include "dialogs/new_image_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialog_test.h"
#include "platform/internal/dialogs.h"

namespace {

class NewImageDialogTest : public DialogTest {};

// Reads from the active window, so it works only inside a check, while the dialog is in front. The
// result is cut at 63 characters.
std::u16string FieldText(int id) {
    WCHAR text[64] = {};
    GetDlgItemTextW(GetActiveWindow(), id, text, 64);
    return text;
}

TEST_F(NewImageDialogTest, OpensWithTheGivenSize) {
    CNewImageDialog dialog(nullptr, 240, 268);
    std::u16string width, height;
    platform::ScreenFacts facts;
    OnDump("fields", [&] {
        // Control 1003 is the width field and 1004 the height field.
        width = FieldText(1003);
        height = FieldText(1004);
        facts = platform::CurrentScreenFacts();
    });
    Script("dump fields\nkey SOFT2\n");
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(width, u"240");
    EXPECT_EQ(height, u"268");
    EXPECT_EQ(facts.title, u"New Image");
    EXPECT_EQ(facts.softKey1, u"Done");
    EXPECT_EQ(facts.softKey2, u"Cancel");
    EXPECT_EQ(dialog.width, 240);
    EXPECT_EQ(dialog.height, 268);
}

TEST_F(NewImageDialogTest, AcceptsSizesUpTo1024By768) {
    struct Case {
        int width;
        int height;
        const char* done;
    };
    // Both limits are inclusive and each belongs to its own side. Done and ENTER accept alike, so
    // the cases use both.
    const Case cases[] = {{1024, 768, "key SOFT1"}, {1, 1, "key ENTER"}, {640, 480, "key SOFT1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CNewImageDialog dialog(nullptr, c.width, c.height);
        Script(std::string(c.done) + "\n");
        EXPECT_EQ(dialog.DoModal(), 0);
        EXPECT_EQ(dialog.width, c.width);
        EXPECT_EQ(dialog.height, c.height);
    }
}

TEST_F(NewImageDialogTest, RefusesOtherSizesAndStaysOpen) {
    struct Case {
        int width;
        int height;
        const char* edit;  // script lines run before Done
    };
    const Case cases[] = {
        {1025, 768, ""},            // a pixel too wide
        {1024, 769, ""},            // a pixel too tall
        {2000, 100, ""},            // a client area wider than the limit, unedited
        {0, 100, ""},               // no width
        {12, 100, "key BACK 2\n"},  // the width field emptied
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CNewImageDialog dialog(nullptr, c.width, c.height);
        // The history outlasts a dialog. Without clearing it, the second case would find two boxes
        // where one is expected.
        platform::controls::ClearDialogHistory();
        std::u16string titleAfter;
        OnDump("after", [&] { titleAfter = platform::CurrentScreenFacts().title; });
        // SOFT1 tries the size and brings up the message box, ENTER closes the box, the dump sees
        // which window is in front, and SOFT2 leaves the dialog.
        Script(std::string(c.edit) + "key SOFT1\nkey ENTER\ndump after\nkey SOFT2\n");
        EXPECT_EQ(dialog.DoModal(), 1);
        const auto boxes = platform::controls::MessageBoxHistory();
        ASSERT_EQ(boxes.size(), 1u);
        // A width of zero and an empty field get the same message as a size that is too large.
        EXPECT_EQ(boxes[0].text, u"The image cannot be larger than 1024x768 pixels.");
        EXPECT_EQ(boxes[0].caption, u"Incorrect value");
        EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
        EXPECT_EQ(titleAfter, u"New Image");
        EXPECT_EQ(dialog.width, c.width);
        EXPECT_EQ(dialog.height, c.height);
    }
}

TEST_F(NewImageDialogTest, FieldsTakeDigitsOnlyAndBackDeletes) {
    CNewImageDialog dialog(nullptr, 240, 320);
    std::u16string afterLetters, afterBack, afterDigits, title;
    OnDump("letters", [&] { afterLetters = FieldText(1003); });
    OnDump("back", [&] {
        afterBack = FieldText(1003);
        title = platform::CurrentScreenFacts().title;
    });
    OnDump("digits", [&] { afterDigits = FieldText(1003); });
    // The width goes from 240, with the letters ignored, to 24 after BACK and to 240 again after
    // the 0. DOWN moves to the height, where BACK turns 320 into 32. The title is read after the
    // first BACK to show that the key edits the field and does not close the dialog.
    Script("type abc\ndump letters\nkey BACK\ndump back\ntype 0\ndump digits\nkey DOWN\nkey BACK\nkey SOFT1\n");
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(afterLetters, u"240");
    EXPECT_EQ(afterBack, u"24");
    EXPECT_EQ(title, u"New Image");
    EXPECT_EQ(afterDigits, u"240");
    EXPECT_EQ(dialog.width, 240);
    EXPECT_EQ(dialog.height, 32);
}

TEST_F(NewImageDialogTest, CancelReturnsOneWhateverTheFieldsHold) {
    CNewImageDialog dialog(nullptr, 100, 100);
    // 99999 would be refused by Done; Cancel returns without looking at the fields.
    Script("key BACK 3\ntype 99999\nkey SOFT2\n");
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.width, 100);
    EXPECT_EQ(dialog.height, 100);
}

TEST_F(NewImageDialogTest, LabelsStretchAcrossTheDialog) {
    CNewImageDialog dialog(nullptr, 100, 100);
    RECT client = {}, field = {}, spinner = {}, label = {};
    LOGFONTW labelFont = {};
    OnDump("layout", [&] {
        HWND window = GetActiveWindow();
        GetClientRect(window, &client);
        // GetWindowRect gives screen coordinates while the client rectangle starts at 0, so the
        // sums below hold only with the dialog's client area at the left edge of the screen.
        GetWindowRect(GetDlgItem(window, 1003), &field);
        GetWindowRect(GetDlgItem(window, 501), &spinner);
        HWND firstLabel = GetDlgItem(window, 65535);
        GetWindowRect(firstLabel, &label);
        // The font belongs to the dialog, so its description is copied here, before the window
        // goes away.
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(firstLabel, WM_GETFONT, 0, 0));
        GetObjectW(font, sizeof(labelFont), &labelFont);
    });
    Script("dump layout\nkey SOFT2\n");
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(labelFont.lfWeight, FW_SEMIBOLD);
    // The field and its spinner together end as far from the right edge as
    // the field starts from the left.
    EXPECT_EQ(field.right, spinner.left);
    EXPECT_EQ(spinner.right, client.right - field.left);
    // The label leaves the same margin on the right as on the left.
    EXPECT_EQ(label.right - label.left, client.right - 2 * label.left);
}

}  // namespace
