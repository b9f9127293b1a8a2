/*
 * Checks closed shapes by looking at their outline and their inside separately. Each table case
 * draws one shape with a one-pixel pen and a solid or empty brush, and the same canvas is then
 * read twice, once for the pen's colour and once for the brush's. A last test uses a wide pen and
 * coordinates at the ends of the 32-bit range.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dib_helpers.h"

using gdi_test::Canvas;
using gdi_test::Rows;

namespace {

// The three colours must differ, since a picture tells pen, brush and untouched pixels apart by
// colour alone.
constexpr COLORREF kPen = RGB(0, 0, 0), kFill = RGB(255, 0, 0), kPaper = RGB(255, 255, 255);

struct ShapeCase {
    const char* name;
    int penStyle;
    bool fill;
    // Runs with the case's pen and brush already selected, so it only has to draw.
    std::function<void(HDC)> draw;
    std::string pen, brush;  // pictures of pen and brush pixels
};

class Shapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, OutlineWithThePenAndFillWithTheBrush) {
    const ShapeCase& c = GetParam();
    Canvas canvas(7, 6);
    canvas.Clear(kPaper);
    HPEN pen = CreatePen(c.penStyle, 1, kPen);
    HBRUSH brush = CreateSolidBrush(kFill);
    SelectObject(canvas.dc(), pen);
    SelectObject(canvas.dc(), c.fill ? brush : GetStockObject(NULL_BRUSH));
    c.draw(canvas.dc());
    // Stock objects take the place of the test's own pen and brush, which must not be selected
    // when they are deleted.
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
    EXPECT_EQ(canvas.Picture(kPen), c.pen);
    EXPECT_EQ(canvas.Picture(kFill), c.brush);
}

const std::string kNone = Rows({".......", ".......", ".......", ".......", ".......", "......."});

// Right and bottom are excluded: Rectangle(1, 1, 6, 5) outlines columns 1 to 5 and rows 1 to 4,
// and fills 2 to 4 by 2 to 3. With a null pen the fill covers columns 1 to 4 and rows 1 to 3.
INSTANTIATE_TEST_SUITE_P(
    Gdi, Shapes,
    testing::Values(ShapeCase{"Rectangle", PS_SOLID, true, [](HDC dc) { Rectangle(dc, 1, 1, 6, 5); },
                              Rows({".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}),
                              Rows({".......", ".......", "..###..", "..###..", ".......", "......."})},
                    ShapeCase{"RectangleWithoutPenFillsLessTheRightAndBottom", PS_NULL, true,
                              [](HDC dc) { Rectangle(dc, 1, 1, 6, 5); }, kNone,
                              Rows({".......", ".####..", ".####..", ".####..", ".......", "......."})},
                    ShapeCase{"Ellipse", PS_SOLID, true, [](HDC dc) { Ellipse(dc, 1, 0, 6, 5); },
                              Rows({"..###..", ".#...#.", ".#...#.", ".#...#.", "..###..", "......."}),
                              Rows({".......", "..###..", "..###..", "..###..", ".......", "......."})},
                    ShapeCase{"RoundRect", PS_SOLID, false, [](HDC dc) { RoundRect(dc, 0, 0, 7, 6, 4, 4); },
                              Rows({".#####.", "#.....#", "#.....#", "#.....#", "#.....#", ".#####."}), kNone},
                    ShapeCase{"PolygonSquare", PS_SOLID, true,
                              [](HDC dc) {
                                  // Unlike a rectangle's right and bottom, these corners are
                                  // themselves inked, so 5 and 4 give the same picture as
                                  // Rectangle with 6 and 5. Polygon draws the closing left side
                                  // itself.
                                  POINT p[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
                                  Polygon(dc, p, 4);
                              },
                              Rows({".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}),
                              Rows({".......", ".......", "..###..", "..###..", ".......", "......."})},
                    ShapeCase{"PolygonFillWithoutPen", PS_NULL, true,
                              [](HDC dc) {
                                  // The slanted edge is left out of the fill: row 0 gets x 0 to 3,
                                  // each row below gets one pixel less, and row 4 gets none.
                                  POINT p[] = {{0, 0}, {4, 0}, {0, 4}};
                                  Polygon(dc, p, 3);
                              },
                              kNone, Rows({"####...", "###....", "##.....", "#......", ".......", "......."})},
                    ShapeCase{"DashedRectangleOutline", PS_DASH, false,
                              [](HDC dc) {
                                  // The dashes run clockwise from the top left without restarting
                                  // at corners. Of the 22 outline pixels, 0 to 3, 8 to 11 and 16
                                  // to 19 are inked, which is why the right side starts at row 2.
                                  SetBkMode(dc, TRANSPARENT);
                                  Rectangle(dc, 0, 0, 7, 6);
                              },
                              Rows({"####...", ".......", "......#", "#.....#", "#.....#", "##....#"}), kNone}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

TEST(Shapes, WidePenOutlinesAndHugeCoordinatesStayCheap) {
    Canvas canvas(20, 20);
    canvas.Clear(kPaper);
    HPEN pen = CreatePen(PS_SOLID, 3, kPen);
    SelectObject(canvas.dc(), pen);
    SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
    // The three-pixel pen is centred on the top edge at y 2, so it covers rows 1 to 3 and leaves
    // row 4 as paper.
    RoundRect(canvas.dc(), 2, 2, 18, 18, 8, 8);
    EXPECT_EQ(GetPixel(canvas.dc(), 10, 1), kPen);  // the top edge is three pixels thick
    EXPECT_EQ(GetPixel(canvas.dc(), 10, 3), kPen);
    EXPECT_EQ(GetPixel(canvas.dc(), 10, 4), kPaper);
    EXPECT_EQ(GetPixel(canvas.dc(), 10, 10), kPaper);
    // No pixel is checked from here on; what counts is that the calls return. Widths such as
    // INT32_MAX - INT32_MIN do not fit in 32 signed bits.
    Ellipse(canvas.dc(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    Rectangle(canvas.dc(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    POINT far[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX}};
    Polygon(canvas.dc(), far, 3);
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

}  // namespace
