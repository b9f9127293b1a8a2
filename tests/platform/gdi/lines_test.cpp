/*
 * Checks line drawing pixel by pixel on small bitmaps. A helper selects a pen, draws one line and
 * puts the old pen back; the canvas then gives a text picture of the pixels that hold one colour,
 * and the test compares it with a drawn one. A table covers solid pens of several widths, while
 * separate tests cover dashes, clipping and extreme coordinates. Background colour and mode belong
 * to the device context, so within a test they carry over from one line to the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "dib_helpers.h"

using gdi_test::Canvas;
using gdi_test::Rows;

namespace {

constexpr COLORREF kInk = RGB(0, 0, 0);

// The old pen goes back before DeleteObject because GDI does not delete a pen that is still
// selected into a device context. A thin line leaves out b, so a caller that wants b inked must
// aim one pixel further.
void Segment(HDC dc, int width, int style, POINT a, POINT b) {
    HPEN pen = CreatePen(style, width, kInk);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Equal a and b ask for a dot. With width 1 that still inks (3,3), although a longer thin line
// omits its end: (1,1) to (5,3) inks x 1 to 4 only.
struct LineCase {
    const char* name;
    // Wide pens reach past both ends: width 3 from x 1 to x 5 inks x 0 to 6. An even width has no
    // middle pixel and leans up and left, so width 2 at (3,3) covers 2 and 3 on both axes.
    int width;
    POINT a, b;
    std::string picture;
};

class LineTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineTest, DrawsExactPixels) {
    const LineCase& c = GetParam();
    Canvas canvas(7, 7);
    canvas.Clear(RGB(255, 255, 255));
    Segment(canvas.dc(), c.width, PS_SOLID, c.a, c.b);
    EXPECT_EQ(canvas.Picture(kInk), c.picture);
}

// The pictures are drawn a row a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pens, LineTest,
    testing::Values(
        LineCase{"ThinStopsShortOfItsEnd", 1, {1, 1}, {5, 3},
                 Rows({".......",
                       ".#.....",
                       "..##...",
                       "....#..",
                       ".......",
                       ".......",
                       "......."})},
        LineCase{"ThinVertical", 1, {3, 5}, {3, 1},
                 Rows({".......",
                       ".......",
                       "...#...",
                       "...#...",
                       "...#...",
                       "...#...",
                       "......."})},
        LineCase{"DotWidth1", 1, {3, 3}, {3, 3},
                 Rows({".......",
                       ".......",
                       ".......",
                       "...#...",
                       ".......",
                       ".......",
                       "......."})},
        LineCase{"DotWidth2", 2, {3, 3}, {3, 3},
                 Rows({".......",
                       ".......",
                       "..##...",
                       "..##...",
                       ".......",
                       ".......",
                       "......."})},
        LineCase{"DotWidth3", 3, {3, 3}, {3, 3},
                 Rows({".......",
                       ".......",
                       "..###..",
                       "..###..",
                       "..###..",
                       ".......",
                       "......."})},
        LineCase{"DotWidth5IsRound", 5, {3, 3}, {3, 3},
                 Rows({".......",
                       "..###..",
                       ".#####.",
                       ".#####.",
                       ".#####.",
                       "..###..",
                       "......."})},
        LineCase{"WideHorizontalHasRoundEnds", 3, {1, 3}, {5, 3},
                 Rows({".......",
                       ".......",
                       "#######",
                       "#######",
                       "#######",
                       ".......",
                       "......."})},
        LineCase{"ClippedAtTheEdge", 3, {0, 0}, {0, 0},
                 Rows({"##.....",
                       "##.....",
                       ".......",
                       ".......",
                       ".......",
                       ".......",
                       "......."})}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });
// clang-format on

TEST(Lines, DashedPenAlternatesAndFillsGapsWithBackground) {
    Canvas canvas(12, 1);
    canvas.Clear(RGB(0, 0, 255));
    SetBkColor(canvas.dc(), RGB(255, 255, 255));
    // Here x 12 lies just off the canvas, so leaving out the end point costs no visible pixel:
    // four are inked, four are gap and four are inked again.
    Segment(canvas.dc(), 1, PS_DASH, {0, 0}, {12, 0});
    EXPECT_EQ(canvas.Picture(kInk), "####....####\n");
    EXPECT_EQ(canvas.Picture(RGB(255, 255, 255)), "....####....\n");

    canvas.Clear(RGB(0, 0, 255));
    // Gaps are now left alone, so the blue from Clear shows through at 4 to 7.
    SetBkMode(canvas.dc(), TRANSPARENT);
    Segment(canvas.dc(), 1, PS_DASH, {0, 0}, {11, 0});
    EXPECT_EQ(canvas.Picture(RGB(0, 0, 255)), "....####...#\n") << "the end point is left out";
}

TEST(Lines, DashPatternRunsOnAcrossPolylineCorners) {
    Canvas canvas(3, 3);
    canvas.Clear(RGB(255, 255, 255));
    SetBkMode(canvas.dc(), TRANSPARENT);
    HPEN pen = CreatePen(PS_DASH, 1, kInk);
    HGDIOBJ old = SelectObject(canvas.dc(), pen);
    // The path visits (0,0), (1,0), (2,0), (2,1) as the dash, then (2,2), (1,2) as the gap. A
    // pattern that started afresh at each corner would ink those last two as well.
    POINT points[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    Polyline(canvas.dc(), points, 4);
    SelectObject(canvas.dc(), old);
    DeleteObject(pen);
    EXPECT_EQ(canvas.Picture(kInk), Rows({"###", "..#", "..."}));
}

TEST(Lines, HugeWidthsAndFarCoordinatesFinishAtOnce) {
    Canvas canvas(64, 48);
    canvas.Clear(RGB(255, 255, 255));
    auto start = std::chrono::steady_clock::now();
    Segment(canvas.dc(), INT_MAX, PS_SOLID, {10, 10}, {10, 10});
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), kInk);
    EXPECT_EQ(GetPixel(canvas.dc(), 63, 47), kInk);
    // The dot above covers the canvas, so without this the pixel checks at the end would pass even
    // if nothing more were drawn.
    canvas.Clear(RGB(255, 255, 255));
    // The coordinate differences reach 2^32 - 1, too large for an int, and a step per pixel would
    // mean over four billion steps. The dashed line runs along x + y = -1 and so misses the
    // canvas.
    Segment(canvas.dc(), 1, PS_SOLID, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX});
    Segment(canvas.dc(), 9, PS_SOLID, {INT_MIN, 20}, {INT_MAX, 20});
    Segment(canvas.dc(), 1, PS_DASH, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX});
    Segment(canvas.dc(), 1 << 30, PS_SOLID, {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN});
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::seconds(1));
    EXPECT_EQ(GetPixel(canvas.dc(), 5, 5), kInk);    // on the diagonal
    EXPECT_EQ(GetPixel(canvas.dc(), 30, 20), kInk);  // the horizontal band
}

TEST(Lines, ClipRectangleAndSurfaceOriginBoundDrawing) {
    Canvas target(8, 4);
    target.Clear(RGB(255, 255, 255));
    // Origin (2,1) shifts drawing onto the bitmap, and the clip keeps columns 2 to 5 and rows 1 to
    // 2. So y 0 lands on row 1, and x 1 lands on column 3.
    HDC window = platform::gdi::CreateSurfaceDC(target.bitmap(), {2, 1}, {2, 1, 6, 3});
    HPEN pen = CreatePen(PS_SOLID, 1, kInk);
    HGDIOBJ old = SelectObject(window, pen);
    MoveToEx(window, -10, 0, nullptr);
    LineTo(window, 20, 0);
    MoveToEx(window, 1, -5, nullptr);
    LineTo(window, 1, 5);
    SelectObject(window, old);
    DeleteObject(pen);
    DeleteDC(window);
    EXPECT_EQ(target.Picture(kInk), Rows({"........", "..####..", "...#....", "........"}));
}

}  // namespace
