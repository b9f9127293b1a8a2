/*
 * Checks the chooser of pen widths from 1 to 8 pixels, one row for each, so row i stands for width
 * i + 1. Layout, hit testing and drawing are tested without a window, and there Layout has to run
 * first because the other two use its rectangles. Keys and taps are tested through DoModal with a
 * script that is set beforehand. The last test goes through OnPenWidthCommand, which carries the
 * choice to the editor's picture and leaves the Pen as the current tool.
 */
#include "dialogs/pen_width_chooser.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "app/tool_items.h"
#include "dialogs/dialog_test.h"

namespace {

constexpr RECT kClient = {0, 0, 240, 268};

class PenWidthChooserTest : public DialogTest {
protected:
    // The toolbox is part of the global editor and keeps its state between tests, so it is set
    // again before each one.
    void SetUp() override { PrepareToolboxForChooser(); }
};

TEST_F(PenWidthChooserTest, StartsOnTheNearestRow) {
    struct Case {
        int width;
        int row;
    };
    // The width is brought into 1 to 8 and then lowered by one: 5 gives row 4, 20 gives row 7. The
    // order matters for INT_MIN, where subtracting first would overflow.
    const Case cases[] = {{1, 0}, {5, 4}, {8, 7}, {0, 0}, {-5, 0}, {20, 7}, {INT_MAX, 7}, {INT_MIN, 0}};
    for (const Case& c : cases) EXPECT_EQ(CPenWidthChooser(nullptr, c.width).selected, c.row) << c.width;
}

TEST_F(PenWidthChooserTest, RowHeightFollowsTheFontButNotBelowFourteen) {
    struct Case {
        int fontHeight;
        int rowHeight;
    };
    // The row is the font height plus 6 but at least 14: 8 gives just 14, 9 gives 15. Rows are 4
    // pixels apart, so with 14 the tops lie 18 apart.
    const Case cases[] = {{0, 14}, {5, 14}, {8, 14}, {9, 15}, {12, 18}};
    const int top = 4 * GetSystemMetrics(SM_CYBORDER);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontHeight);
        CPenWidthChooser chooser(nullptr, 1);
        chooser.Layout(kClient, c.fontHeight);
        for (int i = 0; i < CPenWidthChooser::kRowCount; ++i) {
            const RECT& row = chooser.rowRects[i];
            EXPECT_EQ(row.left, 60);
            EXPECT_EQ(row.right, 180);
            EXPECT_EQ(row.top, top + i * (c.rowHeight + 4));
            EXPECT_EQ(row.bottom - row.top, c.rowHeight);
        }
    }
}

// A tap finds the row where it shows: scrolled, the rows lie higher up.
TEST_F(PenWidthChooserTest, TapsFindTheRowsWhereTheyShow) {
    CPenWidthChooser chooser(nullptr, 1);
    chooser.Layout(kClient, 8);
    const RECT& row3 = chooser.rowRects[3];
    for (int scrollY : {0, 25}) {
        SCOPED_TRACE(scrollY);
        // Scrolling leaves rowRects alone; ItemAt has to add the offset to the tap. Right and
        // bottom edges lie outside a row.
        chooser.scrollY = scrollY;
        EXPECT_EQ(chooser.ItemAt(row3.left, row3.top - scrollY), 3);
        EXPECT_EQ(chooser.ItemAt(row3.right - 1, row3.bottom - 1 - scrollY), 3);
        EXPECT_EQ(chooser.ItemAt(row3.right, row3.top - scrollY), -1);
        EXPECT_EQ(chooser.ItemAt(row3.left, row3.bottom - scrollY), -1);  // the gap between rows
    }
}

TEST_F(PenWidthChooserTest, SampleLinesAreExactlyTheirWidthThick) {
    OffscreenSurface surface(240, 268);
    CPenWidthChooser chooser(nullptr, 3);
    chooser.Layout(kClient, 8);
    chooser.Draw(surface.dc());

    const COLORREF highlight = GetSysColor(COLOR_ACTIVECAPTION);
    for (int i = 0; i < CPenWidthChooser::kRowCount; ++i) {
        SCOPED_TRACE(i);
        const RECT& row = chooser.rowRects[i];
        const int x = row.left + 3;
        // Rows are 14 high here, so the middle is 7 below the top. An even width puts its odd
        // pixel below: the 8-pixel line runs from middle - 3 to middle + 4.
        const int middle = (row.top + row.bottom) / 2;
        std::vector<int> black;
        for (int y = row.top; y < row.bottom; ++y) {
            if (surface.At(x, y) == RGB(0, 0, 0)) black.push_back(y);
        }
        ASSERT_EQ(static_cast<int>(black.size()), i + 1);
        EXPECT_EQ(black.front(), middle - i / 2);
        EXPECT_EQ(black.back(), middle + (i + 1) / 2);
        // Background around the line: the highlight on the selected row only.
        EXPECT_EQ(surface.At(x, row.top), i == 2 ? highlight : RGB(255, 255, 255));
    }
    // The highlight reaches 5 pixels past the row on both sides. As right is exclusive, right + 4
    // is its last column.
    EXPECT_EQ(surface.At(chooser.rowRects[2].left - 5, chooser.rowRects[2].top), highlight);
    EXPECT_EQ(surface.At(chooser.rowRects[2].right + 4, chooser.rowRects[2].top), highlight);
    EXPECT_EQ(surface.At(chooser.rowRects[2].right + 5, chooser.rowRects[2].top), RGB(255, 255, 255));
}

TEST_F(PenWidthChooserTest, KeysMoveAndWrap) {
    struct Case {
        int initial;
        const char* keys;
        int result;
    };
    // UP from the first row and DOWN from the last wrap around. LEFT does nothing: from 4, two
    // DOWNs give 6 and it stays there.
    const Case cases[] = {
        {1, "key UP\nkey ENTER\n", 8},
        {1, "key UP\nkey DOWN\nkey ENTER\n", 1},
        {8, "key DOWN\nkey SOFT1\n", 1},
        {4, "key DOWN 2\nkey LEFT\nkey ENTER\n", 6},
        {3, "key SOFT1\n", 3},
        // A stored width past the list starts on its last row.
        {20, "key ENTER\n", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        CPenWidthChooser chooser(nullptr, c.initial);
        Script(c.keys);
        EXPECT_EQ(chooser.DoModal(), 0);
        EXPECT_EQ(chooser.width, c.result);
    }
}

TEST_F(PenWidthChooserTest, DialogShowsTitleAndSoftKeys) {
    CPenWidthChooser chooser(nullptr, 2);
    platform::ScreenFacts facts;
    OnDump("facts", [&] { facts = platform::CurrentScreenFacts(); });
    Script("dump facts\nkey SOFT2\n");
    EXPECT_EQ(chooser.DoModal(), 1);
    EXPECT_EQ(facts.title, u"Choose Pen Width");
    EXPECT_EQ(facts.softKey1, u"Done");
    EXPECT_EQ(facts.softKey2, u"Cancel");
}

TEST_F(PenWidthChooserTest, TapOnARowAcceptsIt) {
    CPenWidthChooser chooser(nullptr, 1);
    OnDump("tap", [&] {
        // The tap is queued from inside the check because the row's place on the screen is known
        // only while the dialog is open. No Done key follows; the tap alone has to close it.
        POINT p = ScreenCentre(chooser.rowRects[4]);
        input().QueueTap(p.x, p.y);
    });
    Script("dump tap\n");
    EXPECT_EQ(chooser.DoModal(), 0);
    EXPECT_EQ(chooser.width, 5);
}

TEST_F(PenWidthChooserTest, CommandKeepsTheChoiceOnlyOnDone) {
    g_editor.picture.penWidth = 2;
    Script("key DOWN\nkey ENTER\n");
    // The command returns 0 after Done and after Cancel alike, so the result does not tell whether
    // the width changed.
    EXPECT_EQ(OnPenWidthCommand(), 0);
    EXPECT_EQ(g_editor.picture.penWidth, 3);
    EXPECT_EQ(g_editor.toolbox.GetSelectedType(), kToolPen);

    // The first half left the Pen selected, so the Selection tool is set again to make the second
    // change visible.
    g_editor.toolbox.SelectType(0);
    // This width opens on the last row, which stands for 8. Cancel must keep the stored number and
    // not the row's.
    g_editor.picture.penWidth = 2147483647;
    Script("key UP\nkey SOFT2\n");
    EXPECT_EQ(OnPenWidthCommand(), 0);
    EXPECT_EQ(g_editor.picture.penWidth, 2147483647);
    EXPECT_EQ(g_editor.toolbox.GetSelectedType(), kToolPen);
}

}  // namespace
