/*
 * Draws with the GDI copy and fill calls on bitmaps a few pixels in size and checks the result
 * pixel by pixel. A Canvas supplies a bitmap and the context that draws on it; a test fills the
 * source and the destination, makes the call and then reads the destination back. Small shapes are
 * compared as text rows, with # for ink and a dot for anything else, while exact colours are read
 * with GetPixel or straight from the bitmap's memory. The tests share only two colour constants,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include "dib_helpers.h"

using gdi_test::Canvas;
using gdi_test::Rows;

namespace {

constexpr COLORREF kInk = RGB(0, 0, 0), kPaper = RGB(255, 255, 255);

// The colours are raw COLORREF values, with blue in the highest of the three bytes and red in the
// lowest. The operations work on bits, so a row can be checked by hand: 0x0F0F00 or 0x00F0F0 is
// 0x0FFFF0.
struct RopCase {
    const char* name;
    DWORD rop;
    COLORREF src, dest, expected;
};

class Rops : public testing::TestWithParam<RopCase> {};

TEST_P(Rops, CombineSourceAndDestination) {
    const RopCase& c = GetParam();
    Canvas src(1, 1), dest(1, 1);
    SetPixel(src.dc(), 0, 0, c.src);
    SetPixel(dest.dc(), 0, 0, c.dest);
    // The brush is selected for every operation, though only PATCOPY should let it show; its
    // colour in another case's result would mean that the operation mixed in the pattern.
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(dest.dc(), brush);
    EXPECT_TRUE(BitBlt(dest.dc(), 0, 0, 1, 1, src.dc(), 0, 0, c.rop));
    // A brush must not be deleted while a context still has it selected, so the old one goes back
    // first.
    SelectObject(dest.dc(), old);
    DeleteObject(brush);
    EXPECT_EQ(GetPixel(dest.dc(), 0, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Blit, Rops,
                         testing::Values(RopCase{"SrcCopy", SRCCOPY, 0x123456, 0xABCDEF, 0x123456},
                                         RopCase{"SrcPaint", SRCPAINT, 0x0F0F00, 0x00F0F0, 0x0FFFF0},
                                         RopCase{"SrcAnd", SRCAND, 0x0F0FFF, 0xFFF0F0, 0x0F00F0},
                                         RopCase{"SrcInvert", SRCINVERT, 0xFF00FF, 0x0F0F0F, 0xF00FF0},
                                         RopCase{"NotSrcCopy", NOTSRCCOPY, 0x00FF00, 0x123456, 0xFF00FF},
                                         RopCase{"DstInvert", DSTINVERT, 0x000000, 0x00FF0F, 0xFF00F0},
                                         RopCase{"PatCopy", PATCOPY, 0x000000, 0xFFFFFF, RGB(1, 2, 3)},
                                         RopCase{"Blackness", BLACKNESS, 0xFFFFFF, 0xFFFFFF, 0x000000},
                                         RopCase{"Whiteness", WHITENESS, 0x000000, 0x000000, 0xFFFFFF}),
                         [](const testing::TestParamInfo<RopCase>& info) { return info.param.name; });

TEST(Blit, CopiesOnlyWhatLiesInsideBothBitmaps) {
    Canvas src(2, 2), dest(4, 4);
    src.Clear(kInk);
    dest.Clear(kPaper);
    // Source column -1 would land in destination column 1 and is skipped, so columns 0 and 1 land
    // in 2 and 3. The source has no third row either, which leaves the last destination row
    // untouched.
    BitBlt(dest.dc(), 1, 1, 3, 3, src.dc(), -1, 0, SRCCOPY);  // a column left of the source
    EXPECT_EQ(dest.Picture(kInk), Rows({"....", "..##", "..##", "...."}));
    // SRCCOPY needs a source context, and a raster code that is not supported is refused; both
    // calls report failure.
    EXPECT_FALSE(BitBlt(dest.dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(dest.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 0x00123456));
}

// The picture's copy onto the screen format has a fast path for four pixels
// at a time; every width, offset and row end gives each pixel its own
// colour and leaves the screen's unused byte zero.
TEST(Blit, PictureOntoTheScreenFormatKeepsEveryPixel) {
    // RGB keeps only the low byte of each part, so at x = 7, y = 0 the red 259 becomes 3.
    // Neighbouring pixels still differ, so one written in the wrong place shows up.
    auto colour = [](int x, int y) { return RGB(x * 37 + y, 255 - x * 11, y * 53 + 7); };
    // Below four, exactly four, and one, two or three pixels over, then longer rows with and
    // without a remainder, so both the groups of four and the row ends are covered.
    for (int width : {1, 4, 5, 6, 7, 9, 16, 33}) {
        Canvas src(width, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) SetPixel(src.dc(), x, y, colour(x, y));
        // One spare column on each side, cleared to zero, shows any write outside the copied
        // width. Starting at x = 1 also moves the destination off the start of the row.
        Canvas screen(gdi_test::MakeDib(gdi_test::Form(32), width + 2, 3));
        screen.Clear(kInk);
        BitBlt(screen.dc(), 1, 0, width, 3, src.dc(), 0, 0, SRCCOPY);
        platform::gdi::PixelView view;
        ASSERT_TRUE(platform::gdi::ViewPixels(screen.bitmap(), &view));
        for (int y = 0; y < 3; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(view.bits + y * view.stride);
            EXPECT_EQ(row[0], 0u) << width;
            EXPECT_EQ(row[width + 1], 0u) << width;
            for (int x = 0; x < width; ++x) {
                COLORREF c = colour(x, y);
                // In memory blue is the lowest byte, the reverse of a COLORREF, so the expected
                // value is put together again. Comparing all 32 bits also proves that the unused
                // top byte is zero, which GetPixel could not show.
                EXPECT_EQ(row[x + 1], (uint32_t(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c))
                    << width << ": " << x << "," << y;
            }
        }
    }
}

// A context's clip box is logical: the clip rectangle less the origin.
TEST(Blit, ClipBoxIsTheClipInLogicalCoordinates) {
    Canvas c(10, 8);
    RECT box{};
    // The return value is the kind of region: 2 for a single rectangle, 1 for an empty one and 0
    // for an error.
    EXPECT_EQ(GetClipBox(c.dc(), &box), 2);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 8);
    // The right edge of 20 reaches past the bitmap, so the box still ends at 10.
    IntersectClipRect(c.dc(), 2, 3, 20, 5);
    EXPECT_EQ(GetClipBox(c.dc(), &box), 2);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 3);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 5);
    IntersectClipRect(c.dc(), 50, 50, 60, 60);
    EXPECT_EQ(GetClipBox(c.dc(), &box), 1);
    EXPECT_EQ(GetClipBox(nullptr, &box), 0);
}

TEST(Blit, OverlappingCopiesWithinABitmapScrollCleanly) {
    for (int bpp : {8, 24}) {
        gdi_test::Form form(bpp);
        // An 8-bit bitmap stores indexes, so it needs black and white in its colour table to hold
        // the two test colours.
        if (bpp == 8) form.colors = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        Canvas c(gdi_test::MakeDib(form, 4, 4));
        c.Clear(kPaper);
        SetPixel(c.dc(), 0, 0, kInk);
        SetPixel(c.dc(), 1, 1, kInk);
        // The source and destination overlap. Copied in place from the top, the ink at 0,0 would
        // overwrite 1,1 before that was read and would run on down to 3,3; the expected picture
        // keeps 3,3 empty. The copy back needs the opposite order.
        BitBlt(c.dc(), 1, 1, 3, 3, c.dc(), 0, 0, SRCCOPY);  // down and right
        EXPECT_EQ(c.Picture(kInk), Rows({"#...", ".#..", "..#.", "...."})) << bpp;
        BitBlt(c.dc(), 0, 0, 3, 3, c.dc(), 1, 1, SRCCOPY);  // back up and left
        EXPECT_EQ(c.Picture(kInk), Rows({"#...", ".#..", "....", "...."})) << bpp;
    }
}

TEST(Blit, StretchRepeatsAndMirrorsPixels) {
    Canvas src(2, 1), dest(4, 2);
    SetPixel(src.dc(), 0, 0, kInk);
    SetPixel(src.dc(), 1, 0, kPaper);
    StretchBlt(dest.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dest.Picture(kInk), Rows({"##..", "##.."}));
    // A negative width runs from x = 4 back to 0, so the first source pixel lands on the right.
    StretchBlt(dest.dc(), 4, 0, -4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dest.Picture(kInk), Rows({"..##", "..##"}));
}

TEST(Blit, StretchOverFarCoordinatesStaysInsideTheBitmaps) {
    Canvas src(2, 2), dest(3, 3);
    src.Clear(kInk);
    dest.Clear(kPaper);
    // The start plus the size comes to -1, left of and above the bitmap, so nothing is drawn and
    // the call still succeeds. The second call has its source out of reach in the same way.
    EXPECT_TRUE(StretchBlt(dest.dc(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, src.dc(), 0, 0, INT32_MAX, INT32_MAX,
                           SRCCOPY));
    EXPECT_TRUE(StretchBlt(dest.dc(), 0, 0, 3, 3, src.dc(), INT32_MIN, INT32_MIN, INT32_MAX, 7, SRCCOPY));
    // Stretched this far, the visible part of the destination lies wholly within the first source
    // pixel, so pixel 2,2 turns to ink.
    EXPECT_TRUE(TransparentBlt(dest.dc(), -5, -5, INT32_MAX, INT32_MAX, src.dc(), 0, 0, 2, 2, kPaper));
    EXPECT_EQ(GetPixel(dest.dc(), 2, 2), kInk);
}

TEST(Blit, TransparentCopyLeavesTheKeyColourOut) {
    Canvas src(2, 1), dest(2, 1);
    SetPixel(src.dc(), 0, 0, RGB(255, 0, 255));
    SetPixel(src.dc(), 1, 0, RGB(10, 20, 30));
    dest.Clear(kPaper);
    TransparentBlt(dest.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 2, 1, RGB(255, 0, 255));
    EXPECT_EQ(GetPixel(dest.dc(), 0, 0), kPaper);
    EXPECT_EQ(GetPixel(dest.dc(), 1, 0), RGB(10, 20, 30));
}

TEST(Blit, PatBltUsesTheSelectedBrushAndNormalisesNegativeSizes) {
    Canvas c(3, 3);
    c.Clear(kPaper);
    HGDIOBJ old = SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    // From 2,2 with a size of -2 by -1 the area is columns 0 and 1 of row 1; the starting corner
    // itself is not painted.
    PatBlt(c.dc(), 2, 2, -2, -1, PATCOPY);
    SelectObject(c.dc(), old);
    EXPECT_EQ(c.Picture(kInk), Rows({"...", "##.", "..."}));
    // PatBlt has no source bitmap, so an operation that needs one is refused.
    EXPECT_FALSE(PatBlt(c.dc(), 0, 0, 1, 1, SRCCOPY));
}

TEST(Blit, FrameRectDrawsTheBorderOnly) {
    Canvas c(4, 4);
    c.Clear(kPaper);
    // The right and bottom edges are exclusive: the frame's last row is 2, and row 3 stays paper.
    RECT r{0, 0, 4, 3};
    FrameRect(c.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Picture(kInk), Rows({"####", "#..#", "####", "...."}));
}

}  // namespace
