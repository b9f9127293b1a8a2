/*
 * Checks selecting, copying, clearing and pasting by comparing single pixels of the picture and
 * the paste buffer. The fixture's colours encode position, so a block taken from or put in the
 * wrong place shows as a wrong colour. Tests that count pasted pixels copy a block first and then
 * paint the picture white, so that only the paste can leave other colours.
 */
#include <gtest/gtest.h>

#include "editor/canvas_editor.h"
#include "editor_fixture.h"

namespace {

using editor_test::CountOtherThan;
using editor_test::EditorFixture;
using editor_test::kBlack;
using editor_test::kWhite;
using editor_test::PixelAt;

// Blue stays at 100, so no marker equals white and a count of pixels other than white misses none.
COLORREF Marker(int x, int y) { return RGB(x, y, 100); }

class SelectionTest : public EditorFixture {
protected:
    // A 400 x 300 picture with a distinct colour on each pixel of the
    // region 0..63 x 0..63.
    void SetUp() override {
        SetUpEditor(240, 200, 400, 300);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) SetPixel(editor().picture.memoryDC, x, y, Marker(x, y));
        }
        editor().SelectTool(kToolSelection);
    }
    // Takes view coordinates, without the scroll offset. The cursor must stand on the anchor
    // before SetActive(true) and move only afterwards, because the selection is anchored where it
    // starts.
    void Select(int anchorX, int anchorY, int cursorX, int cursorY) {
        own().cursorX = anchorX;
        own().cursorY = anchorY;
        editor().SetActive(true);
        editor().MoveCursor(cursorX - anchorX, cursorY - anchorY);
    }
};

struct CopyCase {
    int scrollX;
    int scrollY;
    int left;
    int top;
};

TEST_F(SelectionTest, CopyTakesTheRectangleUnderAnchorAndCursor) {
    // The second case scrolls by 30, 15, so the view's 10, 10 is the picture's 40, 25.
    for (const CopyCase c : {CopyCase{0, 0, 10, 10}, CopyCase{30, 15, 40, 25}}) {
        SCOPED_TRACE(c.left);
        own().scrollX = c.scrollX;
        own().scrollY = c.scrollY;
        // The anchor lies right of and below the cursor, so the corners come in reverse. Both
        // belong to the block: 12 - 10 + 1 = 3 columns and 11 - 10 + 1 = 2 rows.
        Select(12, 11, 10, 10);
        EXPECT_EQ(editor().CopySelection(), 1);
        EXPECT_FALSE(editor().active);
        ASSERT_EQ(own().pasteBuffer.width, 3);
        ASSERT_EQ(own().pasteBuffer.height, 2);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(PixelAt(own().pasteBuffer, x, y), Marker(c.left + x, c.top + y));
            }
        }
        EXPECT_EQ(editor().CopySelection(), 0) << "the selection was dropped";
    }
}

TEST_F(SelectionTest, OnePixelSelectionCopiesOnePixel) {
    Select(7, 9, 7, 9);
    EXPECT_EQ(editor().CopySelection(), 1);
    EXPECT_EQ(own().pasteBuffer.width, 1);
    EXPECT_EQ(own().pasteBuffer.height, 1);
    EXPECT_EQ(PixelAt(own().pasteBuffer, 0, 0), Marker(7, 9));
}

TEST_F(SelectionTest, CopyAndClearNeedAHeldSelectionOfTheSelectionTool) {
    EXPECT_EQ(editor().CopySelection(), 0);
    EXPECT_EQ(editor().ClearSelection(), 0);
    // An active pen is not a held selection: the copy must return 0 and leave the buffer without a
    // bitmap.
    editor().SelectTool(kToolPen);
    editor().SetActive(true);
    EXPECT_EQ(editor().CopySelection(), 0);
    EXPECT_EQ(own().pasteBuffer.bitmap, nullptr);
}

TEST_F(SelectionTest, ClearIsWhiteWhateverThePenColour) {
    editor().picture.penColor = RGB(255, 0, 0);
    Select(2, 3, 5, 4);
    EXPECT_EQ(editor().ClearSelection(), 1);
    EXPECT_FALSE(editor().active);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool cleared = x >= 2 && x <= 5 && y >= 3 && y <= 4;
            EXPECT_EQ(PixelAt(editor().picture, x, y), cleared ? kWhite : Marker(x, y)) << x << "," << y;
        }
    }
}

TEST_F(SelectionTest, PasteTwicePlacesTwoCopies) {
    Select(0, 0, 1, 1);
    editor().CopySelection();
    editor().picture.FillRect(0, 0, 400, 300, kWhite);
    for (const POINT at : {POINT{100, 50}, POINT{120, 70}}) {
        editor().SetPasteMode(true);
        ASSERT_TRUE(own().pasteMode);
        // MoveCursor takes an offset, so the cursor's present place is subtracted to reach the
        // wanted point in both passes.
        editor().MoveCursor(at.x - own().cursorX, at.y - own().cursorY);
        editor().SetActive(true);
        EXPECT_FALSE(own().pasteMode);
        EXPECT_FALSE(editor().active);
    }
    EXPECT_EQ(CountOtherThan(editor().picture, kWhite), 8);
    EXPECT_EQ(PixelAt(editor().picture, 101, 51), Marker(1, 1));
    EXPECT_EQ(PixelAt(editor().picture, 120, 70), Marker(0, 0));
    EXPECT_EQ(own().pasteBuffer.width, 2) << "placing keeps the block";
}

TEST_F(SelectionTest, ABlockPastTheRightEdgeIsCut) {
    Select(0, 0, 4, 0);
    editor().CopySelection();
    editor().picture.FillRect(0, 0, 400, 300, kWhite);
    // View column 237 plus 160 is picture column 397. Of the block's five pixels only those at 397
    // to 399 fit into the width of 400.
    own().scrollX = 160;
    own().cursorX = 237;
    own().cursorY = 5;
    editor().SetPasteMode(true);
    EXPECT_EQ(editor().CommitPaste(), 1);
    EXPECT_EQ(CountOtherThan(editor().picture, kWhite), 3);
    EXPECT_EQ(PixelAt(editor().picture, 397, 5), Marker(0, 0));
    EXPECT_EQ(PixelAt(editor().picture, 399, 5), Marker(2, 0));
}

TEST_F(SelectionTest, PasteThenBackLeavesThePictureAndKeepsTheBlock) {
    Select(0, 0, 3, 3);
    editor().CopySelection();
    editor().picture.FillRect(0, 0, 400, 300, kWhite);
    editor().SetPasteMode(true);
    editor().MoveCursor(30, 30);
    editor().SetActive(false);
    editor().SetPasteMode(false);
    EXPECT_FALSE(own().pasteMode);
    EXPECT_EQ(CountOtherThan(editor().picture, kWhite), 0);
    EXPECT_EQ(own().pasteBuffer.width, 4);
}

TEST_F(SelectionTest, PasteNeedsABlockAndAPicture) {
    editor().SetPasteMode(true);
    EXPECT_FALSE(own().pasteMode);
    EXPECT_EQ(editor().CommitPaste(), 0);
    Select(0, 0, 1, 1);
    editor().CopySelection();
    // The buffer holds a block by now, so this second refusal comes from the lost picture.
    editor().picture.AttachBitmap(nullptr);
    editor().SetPasteMode(true);
    EXPECT_FALSE(own().pasteMode);
}

}  // namespace
