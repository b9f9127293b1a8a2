/*
 * Checks how the editor moves its cursor, selection and pasted block, how it scrolls, and what it
 * paints. Cursor positions are relative to the view, so the picture point under the cursor is
 * scroll plus cursor, and most expected values follow from keeping that sum right. Tests first
 * call SetUpEditor with the client size and the picture size, then place state directly through
 * own() before the operation under test. Painting is checked on a grey surface the size of the
 * client area, and the refresh on the real window.
 */
#include "editor/canvas_editor.h"

#include <gtest/gtest.h>

#include "editor_fixture.h"

namespace {

using editor_test::EditorFixture;
using editor_test::kBlack;
using editor_test::kWhite;
using editor_test::PixelAt;

// Client 240 x 200 with a 29-pixel strip: the view is at most 240 x 171.
constexpr int kClientWidth = 240;
constexpr int kClientHeight = 200;
constexpr int kStrip = 29;

class CanvasEditorTest : public EditorFixture {};

TEST_F(CanvasEditorTest, ViewIsThePictureCutAtTheStrip) {
    SetUpEditor(kClientWidth, kClientHeight, 100, 80);
    EXPECT_EQ(editor().toolbox.GetHeight(), kStrip);
    EXPECT_EQ(editor().toolbox.bounds.top, kClientHeight - kStrip);
    // Each side of the view is the smaller of the picture and the space left: a picture of 400 x
    // 400 gives 240 x 171.
    RECT view = editor().ViewRect();
    EXPECT_EQ(view.right, 100);
    EXPECT_EQ(view.bottom, 80);
    ASSERT_EQ(editor().NewPicture(400, 400), 0);
    view = editor().ViewRect();
    EXPECT_EQ(view.right, 240);
    EXPECT_EQ(view.bottom, kClientHeight - kStrip);
    EXPECT_EQ(editor().picture.width, 400);
}

TEST_F(CanvasEditorTest, NewPicturePlacesTheCursorAndKeepsThePictureOnFailure) {
    SetUpEditor(kClientWidth, kClientHeight, 240, 200);
    EXPECT_EQ(own().cursorX, 120);
    // Half the strip is taken off the picture's middle: 100 - 14 = 86, since 29 / 2 is cut to 14.
    EXPECT_EQ(own().cursorY, 100 - kStrip / 2);
    // The vertical position is capped by half the picture's width.
    own().scrollX = 7;
    ASSERT_EQ(editor().NewPicture(40, 300), 0);
    EXPECT_EQ(own().cursorX, 20);
    EXPECT_EQ(own().cursorY, 20);
    EXPECT_EQ(own().scrollX, 0);
    editor().active = 1;
    // An unchanged handle shows that a failed call did not replace the bitmap with another of the
    // same size.
    HBITMAP held = editor().picture.bitmap;
    EXPECT_EQ(editor().NewPicture(0, 10), -1);
    EXPECT_EQ(editor().picture.bitmap, held);
    EXPECT_EQ(editor().picture.width, 40);
}

// One horizontal move: startX and endX count from the view's left edge, the scroll values from the
// picture's.
struct DrawingMove {
    const char* name;
    int pictureWidth;
    bool wrap;
    int startX;
    int startScroll;
    int dx;
    int endX;
    int endScroll;
    // The expected result of the call. It is true whenever the move meets an edge, even if the
    // cursor then stays where it was, and false for a plain step.
    bool moved;
};

TEST_F(CanvasEditorTest, DrawingCursorClampsScrollsAndWraps) {
    SetUpEditor(kClientWidth, kClientHeight, 100, 80);
    // The wide picture has 400 columns and the view 240, so the scroll ends at 160. Crossing the
    // view's edge scrolls by 15, or by what is left: from 155 just 5, which takes the cursor from
    // 239 to 234. Wrapping at the end of the picture sets cursor and scroll to the opposite end
    // together.
    const DrawingMove cases[] = {
        {"small, inside", 100, true, 50, 0, 1, 51, 0, false},
        {"small, right edge, no wrap", 100, false, 99, 0, 1, 99, 0, true},
        {"small, right edge, wrap", 100, true, 99, 0, 1, 0, 0, true},
        {"small, left edge, wrap", 100, true, 0, 0, -1, 99, 0, true},
        {"small, left edge, no wrap", 100, false, 0, 0, -3, 0, 0, true},
        {"wide, view edge scrolls 15", 400, true, 239, 0, 1, 224, 15, true},
        {"wide, last scroll is shorter", 400, true, 239, 155, 1, 234, 160, true},
        {"wide, end, no wrap", 400, false, 239, 160, 1, 239, 160, true},
        {"wide, end, wrap", 400, true, 239, 160, 1, 0, 0, true},
        {"wide, start, wrap to the far end", 400, true, 0, 0, -1, 239, 160, true},
        {"wide, left edge scrolled", 400, true, 0, 20, -1, 15, 5, true},
    };
    for (const DrawingMove& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(editor().NewPicture(c.pictureWidth, 80), 0);
        editor().SetCursorWrap(c.wrap);
        own().cursorX = c.startX;
        own().cursorY = 40;
        own().scrollX = c.startScroll;
        const int pointBefore = c.startScroll + c.startX + c.dx;
        EXPECT_EQ(editor().MoveDrawingCursor(c.dx, 0, editor().ViewRect()), c.moved);
        EXPECT_EQ(own().cursorX, c.endX);
        EXPECT_EQ(own().scrollX, c.endScroll);
        EXPECT_EQ(own().cursorY, 40);
        // Wrapped moves end at 0 or 239 over another picture point and are left out. For the
        // others the scroll uses up the step: 239 + 0 before and 224 + 15 after are the same
        // point.
        if (c.endScroll != c.startScroll && c.endX != 0 && c.endX != 239) {
            EXPECT_EQ(own().scrollX + own().cursorX, pointBefore - c.dx) << "over the same picture point";
        }
    }
}

TEST_F(CanvasEditorTest, DrawingCursorScrollsVertically) {
    SetUpEditor(kClientWidth, kClientHeight, 100, 400);
    editor().SetCursorWrap(false);
    // Row 170 is the last of the 171 visible ones. One step down scrolls by 15 and puts the cursor
    // at 155.
    own().cursorY = 170;
    EXPECT_TRUE(editor().MoveDrawingCursor(0, 1, editor().ViewRect()));
    EXPECT_EQ(own().cursorY, 155);
    EXPECT_EQ(own().scrollY, 15);
    // 400 - 171 = 229 is the furthest vertical scroll, so the next step down wraps to the top.
    own().scrollY = 229;
    own().cursorY = 170;
    editor().SetCursorWrap(true);
    EXPECT_TRUE(editor().MoveDrawingCursor(0, 2, editor().ViewRect()));
    EXPECT_EQ(own().cursorY, 0);
    EXPECT_EQ(own().scrollY, 0);
}

TEST_F(CanvasEditorTest, SelectionCursorOnNarrowAndWidePictures) {
    SetUpEditor(kClientWidth, kClientHeight, 100, 80);
    // The whole width is visible: the cursor may leave the picture.
    own().cursorX = 99;
    own().anchorX = 10;
    // The result here says whether the view scrolled, so an ordinary move gives false even though
    // the cursor changed.
    EXPECT_FALSE(editor().MoveSelectionCursor(5, 0, editor().ViewRect()));
    EXPECT_EQ(own().cursorX, 104);
    EXPECT_EQ(own().anchorX, 10);

    ASSERT_EQ(editor().NewPicture(400, 80), 0);
    own().cursorX = 239;
    own().anchorX = 100;
    EXPECT_TRUE(editor().MoveSelectionCursor(1, 0, editor().ViewRect()));
    EXPECT_EQ(own().scrollX, 15);
    EXPECT_EQ(own().cursorX, 224);
    EXPECT_EQ(own().anchorX, 85) << "the anchor stays on its picture point";
    // At the furthest scroll the cursor stops at the view's edge. Nothing scrolls, so the anchor
    // must not shift either.
    own().scrollX = 160;
    own().cursorX = 239;
    EXPECT_FALSE(editor().MoveSelectionCursor(3, 0, editor().ViewRect()));
    EXPECT_EQ(own().cursorX, 239);
    EXPECT_EQ(own().anchorX, 85);
    // With 10 columns left to scroll, the view moves by 10 and not 15. Cursor and anchor both
    // shift by that amount, to 10 and 95.
    own().scrollX = 10;
    own().cursorX = 0;
    EXPECT_TRUE(editor().MoveSelectionCursor(-4, 0, editor().ViewRect()));
    EXPECT_EQ(own().scrollX, 0);
    EXPECT_EQ(own().cursorX, 10);
    EXPECT_EQ(own().anchorX, 95);
    // Wrapping never applies to a selection.
    editor().SetCursorWrap(true);
    own().cursorX = 0;
    EXPECT_FALSE(editor().MoveSelectionCursor(-1, 0, editor().ViewRect()));
    EXPECT_EQ(own().cursorX, 0);
}

// One move of the pasted block, whose left edge is at the cursor. Its position may be negative.
struct BlockMove {
    const char* name;
    bool wrap;
    int startX;
    int dx;
    int endX;
};

TEST_F(CanvasEditorTest, PasteBlockKeepsOneColumnVisible) {
    SetUpEditor(kClientWidth, kClientHeight, 100, 80);
    // The limits come from the size of this bitmap: a block 20 wide may go to -19 on the left.
    own().pasteBuffer.AttachBitmap(CreateBlankBitmap(20, 10));
    const BlockMove cases[] = {
        {"inside", false, 50, 5, 55},
        // At the edges one of the block's 20 columns stays on the picture: x from -19 to 99.
        {"right, no wrap", false, 99, 1, 99},
        {"right, wrap", true, 99, 1, -19},
        {"left, no wrap", false, -19, -1, -19},
        {"left, wrap", true, -19, -1, 99},
        {"partly out on the left is allowed", false, 5, -15, -10},
    };
    for (const BlockMove& c : cases) {
        SCOPED_TRACE(c.name);
        editor().SetCursorWrap(c.wrap);
        own().cursorX = c.startX;
        own().cursorY = 30;
        own().scrollX = 0;
        editor().MovePasteBlock(c.dx, 0, editor().ViewRect());
        EXPECT_EQ(own().cursorX, c.endX);
        EXPECT_EQ(own().scrollX, 0);
    }
    // On a wider picture the view scrolls instead.
    ASSERT_EQ(editor().NewPicture(400, 80), 0);
    own().cursorX = 239;
    own().scrollX = 0;
    EXPECT_TRUE(editor().MovePasteBlock(1, 0, editor().ViewRect()));
    EXPECT_EQ(own().scrollX, 15);
    // The block keeps its step when the view scrolls: 239 + 1 - 15 = 225. The drawing cursor would
    // stop at 224.
    EXPECT_EQ(own().cursorX, 225);
}

TEST_F(CanvasEditorTest, HidingTheStripLowersTheScrollOnlyOnATallPicture) {
    SetUpEditor(kClientWidth, kClientHeight, 100, 400);
    own().scrollY = 400 - (kClientHeight - kStrip);
    // Bit 2 shows the strip, so 15 becomes 13. The view grows from 171 to 200 rows and the
    // furthest scroll drops from 229 to 200; staying at 229 would show 29 rows past the picture's
    // end.
    editor().SetDisplayFlags(editor().displayFlags & ~2u);
    EXPECT_EQ(own().scrollY, 400 - kClientHeight);
    EXPECT_EQ(editor().displayFlags, 13u);

    editor().SetDisplayFlags(15);
    ASSERT_EQ(editor().NewPicture(100, 190), 0);
    // 190 - 171 = 19 is the furthest scroll with the strip shown. The picture is lower than the
    // 200 rows of the client area, so hiding the strip leaves the scroll as it is.
    own().scrollY = 19;
    editor().SetDisplayFlags(13);
    EXPECT_EQ(own().scrollY, 19);
}

// Draws into a plain surface the size of the client area.
class OverlayTest : public EditorFixture {
protected:
    // The surface is bound to the screen's device context before it gets its bitmap. That context
    // is released at once, and drawing then goes through the surface's own memoryDC.
    void SetUp() override {
        SetUpEditor(kClientWidth, kClientHeight, 100, 80);
        HDC screen = GetDC(nullptr);
        target_.BindToDevice(screen, kClientWidth, kClientHeight);
        ReleaseDC(nullptr, screen);
        target_.AttachBitmap(CreateBlankBitmap(kClientWidth, kClientHeight));
        target_.FillRect(0, 0, kClientWidth, kClientHeight, kGrey);
    }
    // A colour that the overlay tests do not expect from the editor, so a grey pixel is one that
    // nothing has drawn on.
    static constexpr COLORREF kGrey = 0x808080;
    CImageSurface target_;
};

TEST_F(OverlayTest, WindowShowsPictureAndItsBorders) {
    editor().picture.FillRect(0, 0, 100, 80, RGB(0, 255, 0));
    editor().DrawWindow(target_.memoryDC);
    EXPECT_EQ(PixelAt(target_, 99, 79), RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(target_, 100, 0), kBlack);
    EXPECT_EQ(PixelAt(target_, 100, 80), kBlack);
    EXPECT_EQ(PixelAt(target_, 0, 80), kBlack);
    EXPECT_EQ(PixelAt(target_, 101, 0), kWhite) << "beyond the picture the window's background shows";
    EXPECT_EQ(PixelAt(target_, 100, 82), kWhite);
    // The last row above the strip, y = 170, is background too.
    EXPECT_EQ(PixelAt(target_, 0, kClientHeight - kStrip - 1), kWhite);
    // The borders meet at the corner and go no further.
    EXPECT_EQ(PixelAt(target_, 100, 81), kWhite);
    EXPECT_EQ(PixelAt(target_, 101, 80), kWhite);
}

TEST_F(OverlayTest, EraserSquareHasHalfThePenWidth) {
    editor().SelectTool(kToolEraser);
    editor().picture.penWidth = 6;
    own().cursorX = 20;
    own().cursorY = 20;
    editor().active = 1;
    editor().DrawOverlay(target_.memoryDC);
    // Half of 6 is 3, so the square runs from 17 to 23 on both axes, 7 pixels with the cursor in
    // the middle: a black outline, white inside, and nothing drawn at 16 or 24.
    EXPECT_EQ(PixelAt(target_, 17, 17), kBlack);
    EXPECT_EQ(PixelAt(target_, 23, 23), kBlack);
    EXPECT_EQ(PixelAt(target_, 20, 20), kWhite);
    EXPECT_EQ(PixelAt(target_, 24, 20), kGrey);
    EXPECT_EQ(PixelAt(target_, 16, 20), kGrey);
}

TEST_F(OverlayTest, FloatingBlockIsFramedAndCutAtTheStrip) {
    // At y = 150 a block 40 high would reach down to 189, well into the strip that starts at 171.
    own().pasteBuffer.AttachBitmap(CreateBlankBitmap(10, 40));
    own().pasteBuffer.FillRect(0, 0, 10, 40, RGB(255, 0, 0));
    editor().SetPasteMode(true);
    ASSERT_TRUE(own().pasteMode);
    own().cursorX = 50;
    own().cursorY = 150;
    editor().DrawOverlay(target_.memoryDC);
    const int stripTop = kClientHeight - kStrip;
    int framed = 0;
    // The frame need not cover the whole row, so its pixels are counted and one is enough.
    for (int x = 50; x <= 60; ++x) framed += PixelAt(target_, x, 150) == 0x404040u;
    EXPECT_GT(framed, 0) << "the frame runs over the first row";
    EXPECT_EQ(PixelAt(target_, 55, 160), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(target_, 55, stripTop - 1), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(target_, 55, stripTop + 2), kGrey) << "nothing of the block in the strip";
}

}  // namespace

namespace {

class RefreshTest : public EditorFixture {};

// The refresh copies the picture straight to the window; beyond the picture
// it must put the background back, or the cursor icon leaves a trail.
TEST_F(RefreshTest, CursorLeavesNoTrailBeyondThePicture) {
    SetUpEditor(kClientWidth, kClientHeight, 100, 80);
    HDC dc = GetDC(window_);
    editor().DrawWindow(dc);
    // Something drawn where the cursor was, as an icon would be.
    RECT mark = {104, 30, 110, 36};
    FillRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window_, dc);
    editor().SelectTool(kToolPen);
    own().cursorX = 99;
    own().cursorY = 40;
    // The move paints the window by itself, without a device context from the caller. The mark
    // lies right of the cursor and above it, within the area that has to be restored.
    editor().MoveCursor(-1, 0);
    // A new context is taken to read what the window holds after the move. The point (106, 33)
    // lies inside the mark, which covers x from 104 to 109 and y from 30 to 35.
    dc = GetDC(window_);
    EXPECT_EQ(GetPixel(dc, 106, 33), kWhite);
    EXPECT_EQ(GetPixel(dc, 100, 33), kBlack) << "the picture's border is drawn again";
    ReleaseDC(window_, dc);
}

}  // namespace
