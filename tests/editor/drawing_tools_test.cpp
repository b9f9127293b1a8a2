/*
 * Exercises the drawing tools by placing the cursor, lowering or lifting the pen and then looking
 * at the picture's pixels. Cursor positions are client coordinates, and adding the scroll offset
 * gives the picture point. Many checks count the pixels that are no longer white, which works
 * because SetUpEditor supplies a white picture and a one-pixel line omits its end point. Each test
 * calls SetUpEditor itself before it touches the editor.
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

constexpr int kClientWidth = 240;
constexpr int kClientHeight = 200;
constexpr int kStripTop = 200 - 29;

class DrawingToolsTest : public EditorFixture {
protected:
    void Place(int x, int y) {
        own().cursorX = x;
        own().cursorY = y;
    }
    // Every pixel of the picture equals the reference surface's.
    void ExpectPictureEquals(CImageSurface& reference) {
        ASSERT_EQ(reference.width, editor().picture.width);
        int differing = 0;
        for (int y = 0; y < reference.height; ++y) {
            for (int x = 0; x < reference.width; ++x) {
                differing += PixelAt(reference, x, y) != PixelAt(editor().picture, x, y);
            }
        }
        EXPECT_EQ(differing, 0);
    }
    void MakeReference(CImageSurface& reference, COLORREF fill) {
        HDC screen = GetDC(nullptr);
        // Binding has to come before the fill, since a surface without a memory context draws
        // nothing. The size follows the editor's picture, so SetUpEditor must have run.
        reference.BindToDevice(screen, editor().picture.width, editor().picture.height);
        ReleaseDC(nullptr, screen);
        reference.AttachBitmap(CreateBlankBitmap(editor().picture.width, editor().picture.height));
        reference.FillRect(0, 0, reference.width, reference.height, fill);
    }
};

TEST_F(DrawingToolsTest, PenDownAndUpMarksOneDotUnderTheCursorInAScrolledView) {
    SetUpEditor(kClientWidth, kClientHeight, 400, 300);
    editor().SelectTool(kToolPen);
    own().scrollX = 30;
    own().scrollY = 15;
    Place(10, 10);
    editor().SetActive(true);
    EXPECT_TRUE(editor().active);
    editor().SetActive(!editor().active);
    EXPECT_FALSE(editor().active);
    EXPECT_EQ(CountOtherThan(editor().picture, kWhite), 1);
    // Client point (10, 10) plus scroll (30, 15) is picture point (40, 25). After the later move
    // the same sum gives (60, 55).
    EXPECT_EQ(PixelAt(editor().picture, 40, 25), kBlack);

    // The next stroke starts at its own point.
    editor().MoveCursor(20, 30);
    EXPECT_EQ(CountOtherThan(editor().picture, kWhite), 1) << "a pen that is up draws nothing";
    editor().SetActive(true);
    editor().SetActive(false);
    EXPECT_EQ(CountOtherThan(editor().picture, kWhite), 2);
    EXPECT_EQ(PixelAt(editor().picture, 60, 55), kBlack);
}

TEST_F(DrawingToolsTest, EraserIsWhiteAtTwiceTheWidthAndLeavesThePenAlone) {
    SetUpEditor(kClientWidth, kClientHeight, 60, 50);
    editor().picture.FillRect(0, 0, 60, 50, kBlack);
    editor().picture.penWidth = 3;
    editor().picture.penColor = RGB(255, 0, 0);
    editor().SelectTool(kToolEraser);
    Place(20, 20);
    editor().SetActive(true);
    editor().MoveCursor(6, 0);
    editor().SetActive(false);
    EXPECT_EQ(editor().picture.penWidth, 3);
    EXPECT_EQ(editor().picture.penColor, RGB(255, 0, 0));

    CImageSurface reference;
    MakeReference(reference, kBlack);
    // The expected stroke is drawn by the same surface code, in white at 2 * 3 = 6 pixels, so the
    // test need not spell out the shape of a wide line's ends.
    reference.penWidth = 6;
    reference.penColor = kWhite;
    reference.MoveTo(20, 20);
    reference.LineTo(26, 20);
    ExpectPictureEquals(reference);
}

TEST_F(DrawingToolsTest, WrappingWithThePenDownDrawsAcrossThePicture) {
    SetUpEditor(kClientWidth, kClientHeight, 100, 80);
    editor().SetCursorWrap(true);
    editor().SelectTool(kToolPen);
    // Column 99 is the last of a 100-pixel picture, so one step right wraps to column 0. The
    // stroke is not broken there: a single segment runs back from 99 to 0.
    Place(99, 40);
    editor().SetActive(true);
    editor().MoveCursor(1, 0);
    EXPECT_EQ(own().cursorX, 0);
    // A one-pixel line leaves out its last point: the left edge's pixel.
    EXPECT_EQ(CountOtherThan(editor().picture, kWhite), 99);
    for (int x = 1; x < 100; ++x) EXPECT_EQ(PixelAt(editor().picture, x, 40), kBlack);
}

TEST_F(DrawingToolsTest, AtTheEdgeTheStrokeEndsAtTheClampedCursor) {
    SetUpEditor(kClientWidth, kClientHeight, 100, 80);
    editor().SetCursorWrap(false);
    editor().SelectTool(kToolPen);
    Place(95, 40);
    editor().SetActive(true);
    editor().MoveCursor(10, 0);
    editor().MoveCursor(0, 3);
    EXPECT_EQ(own().cursorX, 99);
    // The move to 105 is clamped to 99, so the first segment covers 95 to 98; the second goes down
    // column 99 over rows 40 to 42.
    EXPECT_EQ(CountOtherThan(editor().picture, kWhite), 4 + 3);
    EXPECT_EQ(PixelAt(editor().picture, 99, 42), kBlack);
    EXPECT_EQ(PixelAt(editor().picture, 99, 43), kWhite) << "the last point of a one-pixel line";
}

TEST_F(DrawingToolsTest, StylusDragDrawsOneSegmentPerMessageAndLiftingEndsIt) {
    SetUpEditor(kClientWidth, kClientHeight, 100, 80);
    editor().SelectTool(kToolPen);
    editor().StylusDown(10, 10);
    EXPECT_TRUE(editor().active);
    editor().StylusMove(30, 10);
    editor().StylusUp(30, 20);
    EXPECT_FALSE(editor().active);
    // The release draws too: (10, 10) to (30, 10) gives 20 pixels and the last segment to (30, 20)
    // gives 10, its end point staying white.
    EXPECT_EQ(CountOtherThan(editor().picture, kWhite), 20 + 10);

    // With the Selection tool the selection stays held after the release.
    editor().SelectTool(kToolSelection);
    editor().StylusDown(5, 5);
    editor().StylusMove(9, 8);
    editor().StylusUp(12, 9);
    EXPECT_TRUE(editor().active);
    EXPECT_EQ(own().anchorX, 5);
    EXPECT_EQ(own().cursorX, 12);
}

TEST_F(DrawingToolsTest, StylusPressOnTheStripWaitsForTheRelease) {
    SetUpEditor(kClientWidth, kClientHeight, 100, 80);
    editor().SelectTool(kToolPen);
    Place(30, 30);
    editor().SetActive(true);
    // The y here is 176, inside the strip, and the press changes neither pen, cursor nor tool. The
    // tool is picked at the release, by where that happens.
    editor().StylusDown(30, kStripTop + 5);
    EXPECT_TRUE(editor().active);
    EXPECT_EQ(own().cursorY, 30);
    EXPECT_EQ(editor().toolbox.GetSelectedType(), kToolPen);
    editor().StylusMove(60, kStripTop + 6);
    EXPECT_EQ(own().cursorX, 30);
    // The first cell (Selection) spans 14 to 43 of a 240-pixel strip.
    editor().StylusUp(30, kStripTop + 5);
    EXPECT_FALSE(editor().active);
    EXPECT_EQ(editor().toolbox.GetSelectedType(), kToolSelection);
    EXPECT_EQ(CountOtherThan(editor().picture, kWhite), 1);
}

TEST_F(DrawingToolsTest, ChangingToolEndsPasteAndSelection) {
    SetUpEditor(kClientWidth, kClientHeight, 100, 80);
    own().pasteBuffer.AttachBitmap(CreateBlankBitmap(5, 5));
    editor().SelectTool(kToolSelection);
    editor().SetActive(true);
    // Choosing the tool that is already selected still drops the held selection.
    editor().SelectTool(kToolSelection);
    EXPECT_FALSE(editor().active);
    editor().SetPasteMode(true);
    EXPECT_TRUE(own().pasteMode);
    // A blank block is white and would vanish on the white picture, so it is blackened to make an
    // unwanted paste show up in the count.
    own().pasteBuffer.FillRect(0, 0, 5, 5, kBlack);
    editor().SelectTool(kToolPen);
    EXPECT_FALSE(own().pasteMode);
    EXPECT_EQ(CountOtherThan(editor().picture, kWhite), 0) << "the block was not placed";
}

TEST_F(DrawingToolsTest, ColourAndPenWidthToolsDoNotMoveTheCursor) {
    SetUpEditor(kClientWidth, kClientHeight, 100, 80);
    editor().toolbox.Select(3);
    Place(20, 20);
    editor().MoveCursor(5, 5);
    EXPECT_EQ(own().cursorX, 20);
    // With the pen tool this pair would leave a dot; here it must leave the picture white.
    editor().SetActive(true);
    editor().SetActive(false);
    EXPECT_EQ(CountOtherThan(editor().picture, kWhite), 0);
}

TEST_F(DrawingToolsTest, SelectionNeedsAPicture) {
    SetUpEditor(kClientWidth, kClientHeight, 100, 80);
    editor().SelectTool(kToolSelection);
    editor().picture.AttachBitmap(nullptr);
    editor().SetActive(true);
    EXPECT_FALSE(editor().active);
}

}  // namespace
