/*
 * Checks the colour chooser from the inside out: palette and brightness arithmetic, then layout
 * and drawing on an offscreen surface, then the dialog run modally. Tests that draw directly call
 * FillPalette, set the selected cell, and call Layout before Draw. Modal tests register OnDump
 * callbacks and a Script before DoModal; a "dump" line in the script then runs its callback while
 * the dialog is up, where it can read the chooser or queue stylus input. The last two tests go
 * through the command and share g_editor, whose pen colour and selected tool they examine.
 */
#include "dialogs/color_chooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tool_items.h"
#include "dialogs/dialog_test.h"

namespace {

// The layout test's expected coordinates are worked out for this size.
constexpr RECT kClient = {0, 0, 240, 268};

class ColorChooserTest : public DialogTest {
protected:
    // Runs before each TEST_F. The two ColorPalette tests are plain TESTs and do without it, as
    // they use only the palette and colour arithmetic.
    void SetUp() override { PrepareToolboxForChooser(); }
};

// Cells count along rows of 18, so cell 108 is row 6, column 0. There are 13 rows, and the last
// one, cells 216 to 233, starts with black again.
TEST(ColorPalette, CellsAndStartingCell) {
    CColorChooser chooser(nullptr, 0);
    chooser.FillPalette();
    EXPECT_EQ(chooser.palette[17], RGB(255, 102, 0));
    EXPECT_EQ(chooser.palette[215], RGB(255, 255, 255));
    EXPECT_EQ(chooser.palette[216], RGB(0, 0, 0));
    EXPECT_EQ(chooser.palette[108], RGB(0, 153, 0));
    EXPECT_EQ(chooser.palette[233], RGB(64, 64, 64));

    struct Case {
        COLORREF color;
        int cell;
    };
    const Case cases[] = {
        {RGB(128, 128, 128), 232},  // the settings' default
        {RGB(0, 0, 0), 0},          // also cell 216
        {RGB(255, 255, 255), 215},  // also cell 217
        {RGB(255, 0, 0), 5},        // in one cell only
        {0xFFFFFFFFu, 215},         // a stored value with the high byte set
        {RGB(250, 3, 6), 5},        // in no cell: the nearest
        {RGB(120, 130, 125), 232},
    };
    // An exact match in two cells goes to the lower one: black gives 0, not 216. Otherwise the
    // closest colour wins: (250, 3, 6) is off by 5, 3 and 6 from the red of cell 5.
    for (const Case& c : cases) EXPECT_EQ(chooser.NearestCell(c.color), c.cell) << std::hex << c.color;
}

// The weights are 0.3 red, 0.59 green and 0.11 blue: yellow gives 255 x 0.89 = 226.95. Grey 128 is
// compared exactly because the ring and text rules part at that value, and a rounding error could
// put it on the wrong side.
TEST(ColorPalette, Brightness) {
    EXPECT_DOUBLE_EQ(ColorBrightness(RGB(255, 0, 0)), 76.5);
    EXPECT_DOUBLE_EQ(ColorBrightness(RGB(255, 255, 0)), 226.95);
    EXPECT_EQ(ColorBrightness(RGB(128, 128, 128)), 128.0);
    EXPECT_DOUBLE_EQ(ColorBrightness(RGB(0, 0, 255)), 28.05);
}

// The frame and the information bar as drawn for one selected cell.
struct Drawn {
    // Rectangles come from the layout; the ring colours and text flags are read back from the
    // drawn pixels.
    RECT cell;
    RECT info;
    COLORREF innerRing;
    COLORREF outerRing;
    bool whiteText = false;
    bool blackText = false;
};

// Selects the cell by index, without going through a starting colour. The cell needs a left
// neighbour in its row, because the ring is sampled to its left.
Drawn DrawSelected(CColorChooser& chooser, OffscreenSurface& surface, int cell, const RECT& client = kClient) {
    chooser.FillPalette();
    chooser.selected = cell;
    chooser.Layout(surface.dc(), client);
    chooser.Draw(surface.dc());
    Drawn d;
    d.cell = chooser.cellRects[cell];
    d.info = chooser.infoRect;
    int mid = (d.cell.top + d.cell.bottom) / 2;
    // One pixel left of the cell is the gap between cells; two pixels left is the last column of
    // the neighbouring cell, which a ring covers and a plain frame leaves alone.
    d.innerRing = surface.At(d.cell.left - 1, mid);
    d.outerRing = surface.At(d.cell.left - 2, mid);
    // The outermost pixels are skipped, since the bar's black border would otherwise count as
    // black text.
    for (int y = d.info.top + 1; y < d.info.bottom - 1; ++y) {
        for (int x = d.info.left + 1; x < d.info.right - 1; ++x) {
            COLORREF p = surface.At(x, y);
            // Only pure white and pure black count as text. The flags therefore mean something
            // just for cells whose own colour is neither.
            d.whiteText |= p == RGB(255, 255, 255);
            d.blackText |= p == RGB(0, 0, 0);
        }
    }
    return d;
}

TEST_F(ColorChooserTest, FrameAndInformationBarFollowBrightness) {
    struct Case {
        int cell;
        bool ring;
        bool whiteText;
    };
    const Case cases[] = {
        {218, true, true},    // (255, 0, 0): brightness 76.5
        {219, false, false},  // (255, 255, 0): 226.95
        {232, false, true},   // the grey of exactly 128: white text, no ring
        {233, true, true},    // (64, 64, 64)
        {214, false, false},  // (204, 255, 255)
    };
    for (const Case& c : cases) {
        OffscreenSurface surface(240, 268);
        CColorChooser chooser(nullptr, 0);
        Drawn d = DrawSelected(chooser, surface, c.cell);
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(d.innerRing, c.ring ? RGB(255, 255, 255) : RGB(0, 0, 0));
        // Without a ring the neighbour's colour must still show here, so a frame two pixels thick
        // would fail.
        EXPECT_EQ(d.outerRing, c.ring ? RGB(0, 0, 0) : chooser.palette[c.cell - 1]);
        EXPECT_EQ(d.whiteText, c.whiteText);
        EXPECT_EQ(d.blackText, !c.whiteText);
        EXPECT_EQ(surface.At(d.info.left, d.info.top), RGB(0, 0, 0));
        // Just inside the border, away from the centred text, the bar shows the selected colour.
        EXPECT_EQ(surface.At(d.info.left + 1, d.info.top + 1), chooser.palette[c.cell]);
    }
}

// Where the text fits at its own size it is drawn in the chooser's font;
// on a narrower screen in a smaller size of the same face, whole.
TEST_F(ColorChooserTest, InformationTextNamesTheComponentsWhole) {
    struct Case {
        int width;
        bool smaller;
    };
    const Case cases[] = {{400, false}, {240, true}, {176, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const RECT client = {0, 0, c.width, 268};
        OffscreenSurface drawn(c.width, 268);
        CColorChooser chooser(nullptr, 0);
        Drawn d = DrawSelected(chooser, drawn, 215, client);  // white, the widest text
        // infoFont stays null while the text fits in the chooser's own font, and is set once a
        // smaller one is needed.
        EXPECT_EQ(chooser.infoFont != nullptr, c.smaller);
        HFONT used = chooser.infoFont ? chooser.infoFont : chooser.font;
        if (c.smaller) {
            LOGFONTW own = {}, smaller = {};
            GetObjectW(chooser.font, sizeof(own), &own);
            GetObjectW(used, sizeof(smaller), &smaller);
            EXPECT_EQ(std::u16string(smaller.lfFaceName), std::u16string(own.lfFaceName));
            // Heights are negative when they give a character height, so they are negated to
            // compare sizes: -10 against -13 becomes 10 < 13.
            EXPECT_LT(-smaller.lfHeight, -own.lfHeight);
        }

        // The same bar drawn by hand with the expected text.
        OffscreenSurface expected(c.width, 268);
        // The bar for cell 215 is white, so its text is black. Using the chooser's own rectangle
        // and font lets the two surfaces be compared pixel by pixel.
        FillRect(expected.dc(), &d.info, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        FrameRect(expected.dc(), &d.info, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        HGDIOBJ previous = SelectObject(expected.dc(), used);
        SetBkMode(expected.dc(), TRANSPARENT);
        SetTextColor(expected.dc(), RGB(0, 0, 0));
        RECT text = d.info;
        DrawTextW(expected.dc(), u"Red: 255, Green: 255, Blue: 255", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SIZE extent = {};
        // 31 is the length of the text in characters.
        GetTextExtentPoint32W(expected.dc(), u"Red: 255, Green: 255, Blue: 255", 31, &extent);
        SelectObject(expected.dc(), previous);
        // The 2 is the border, one pixel on each side; the text has to fit strictly between them.
        EXPECT_LT(extent.cx, d.info.right - d.info.left - 2);

        int differing = 0;
        for (int y = d.info.top; y < d.info.bottom; ++y) {
            for (int x = d.info.left; x < d.info.right; ++x) differing += drawn.At(x, y) != expected.At(x, y);
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(ColorChooserTest, LayoutLeavesOnePixelBetweenCells) {
    OffscreenSurface surface(240, 268);
    CColorChooser chooser(nullptr, 0);
    chooser.FillPalette();
    chooser.Layout(surface.dc(), kClient);
    // W = 241, H = 269: cells 13 x 15 from (3, 7).
    EXPECT_EQ(chooser.cellRects[0].left, 4);
    EXPECT_EQ(chooser.cellRects[0].top, 8);
    EXPECT_EQ(chooser.cellRects[0].right, 16);
    EXPECT_EQ(chooser.cellRects[1].left, 17);
    EXPECT_EQ(chooser.cellRects[233].right, 237);
    EXPECT_EQ(chooser.cellRects[233].bottom, 202);
    // Right edges are exclusive, so x = 16 is the gap after cell 0 and belongs to no cell.
    EXPECT_EQ(chooser.ItemAt(16, 10), -1);
    EXPECT_EQ(chooser.ItemAt(17, 10), 1);
    EXPECT_EQ(chooser.infoRect.bottom, 268);
    EXPECT_LT(chooser.cellRects[233].bottom, chooser.infoRect.top);
}

// The starting cell comes from the initial colour. Wrapping stays in the same row or column: Up
// from 0 lands on 12 x 18 = 216, and Right from 17 returns to 0 instead of going on to 18.
TEST_F(ColorChooserTest, KeysWrapAtTheGridCorners) {
    struct Case {
        COLORREF initial;
        const char* key;
        int from;
        int to;
    };
    const Case cases[] = {
        // The corners wrap to the far end of their row or column.
        {RGB(0, 0, 0), "LEFT", 0, 17},
        {RGB(0, 0, 0), "UP", 0, 216},
        {RGB(64, 64, 64), "DOWN", 233, 17},
        {RGB(64, 64, 64), "RIGHT", 233, 216},
        {RGB(255, 102, 0), "RIGHT", 17, 0},
        // A step inside the grid does not.
        {RGB(0, 0, 0), "DOWN", 0, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CColorChooser chooser(nullptr, c.initial);
        std::vector<int> seen;
        // Both dump lines call this one callback, before and after the key, so seen ends up
        // holding the two cells in order.
        OnDump("cell", [&] { seen.push_back(chooser.selected); });
        Script(std::string("dump cell\nkey ") + c.key + "\ndump cell\nkey SOFT1\n");
        EXPECT_EQ(chooser.DoModal(), 0);
        EXPECT_EQ(seen, (std::vector<int>{c.from, c.to}));
        EXPECT_EQ(chooser.color, chooser.palette[c.to]);
    }
}

TEST_F(ColorChooserTest, DialogShowsTitleAndSoftKeys) {
    CColorChooser chooser(nullptr, RGB(128, 128, 128));
    platform::ScreenFacts facts;
    // Read while the dialog is up, because its title and soft keys belong to the screen for that
    // time.
    OnDump("facts", [&] { facts = platform::CurrentScreenFacts(); });
    Script("dump facts\nkey ENTER\n");
    EXPECT_EQ(chooser.DoModal(), 0);
    EXPECT_EQ(facts.title, u"Choose Color");
    EXPECT_EQ(facts.softKey1, u"Done");
    EXPECT_EQ(facts.softKey2, u"Cancel");
    EXPECT_EQ(chooser.color, RGB(128, 128, 128));
}

TEST_F(ColorChooserTest, TapOnACellAcceptsIt) {
    CColorChooser chooser(nullptr, RGB(0, 0, 0));
    // Cell rectangles are needed in their final place, so the tap is aimed from inside the running
    // dialog. No key follows it in the script: the tap itself has to accept.
    OnDump("tap", [&] {
        POINT p = ScreenCentre(chooser.cellRects[100]);
        input().QueueTap(p.x, p.y);
    });
    Script("dump tap\n");
    EXPECT_EQ(chooser.DoModal(), 0);
    EXPECT_EQ(chooser.color, chooser.palette[100]);
}

TEST_F(ColorChooserTest, PressAndReleaseOnDifferentCellsOnlyMoves) {
    CColorChooser chooser(nullptr, RGB(0, 0, 0));
    // -1 is no cell, so the test fails if the callback does not run.
    int afterDrag = -1;
    OnDump("drag", [&] {
        POINT from = ScreenCentre(chooser.cellRects[40]);
        POINT to = ScreenCentre(chooser.cellRects[41]);
        platform::InputEvent press;
        press.kind = platform::InputEvent::Kind::StylusDown;
        press.x = from.x;
        press.y = from.y;
        // Copied from the press, so that the two events differ in kind and position alone.
        platform::InputEvent release = press;
        release.kind = platform::InputEvent::Kind::StylusUp;
        release.x = to.x;
        release.y = to.y;
        input().Queue(press);
        input().Queue(release);
    });
    // Taken before Enter, to show that the release moved the selection to cell 41 while the dialog
    // was still open.
    OnDump("after", [&] { afterDrag = chooser.selected; });
    Script("dump drag\ndump after\nkey ENTER\n");
    EXPECT_EQ(chooser.DoModal(), 0);
    EXPECT_EQ(afterDrag, 41);
    EXPECT_EQ(chooser.color, chooser.palette[41]);
}

TEST_F(ColorChooserTest, CommandKeepsTheChoiceOnDoneAndPenIsTheTool) {
    g_editor.picture.penColor = RGB(255, 0, 0);
    Script("key RIGHT\nkey ENTER\n");
    EXPECT_EQ(OnChooseColorCommand(), 0);
    EXPECT_EQ(g_editor.picture.penColor, RGB(0, 51, 0));  // cell 6, right of the red of cell 5
    EXPECT_EQ(g_editor.toolbox.GetSelectedType(), kToolPen);
}

TEST_F(ColorChooserTest, CancelKeepsTheColourAndPenIsTheTool) {
    g_editor.picture.penColor = 0xFFFFFFFFu;
    Script("key LEFT\nkey DOWN\nkey SOFT2\n");
    EXPECT_EQ(OnChooseColorCommand(), 0);
    // The stored value keeps its high byte. Writing back the white of cell 215, where the chooser
    // starts, would change it to 0x00FFFFFF.
    EXPECT_EQ(g_editor.picture.penColor, 0xFFFFFFFFu);
    EXPECT_EQ(g_editor.toolbox.GetSelectedType(), kToolPen);
}

}  // namespace
