/*
 * Fills a toolbox with items, lays it out in strips of several widths and drives it by key, tap
 * and direct selection. The item callback records what was selected and returns a value that the
 * selecting call passes back, so results show both whether and which item was chosen. The device
 * profile and registry settings must be in place before a toolbox is constructed, because its
 * labels are settled then.
 */
#include "input/toolbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "support/platform/test_device.h"

namespace {

struct Selected {
    int userData;
    int index;
    int type;
};
std::vector<Selected> g_selected;

// Returning 100 + index lets a test tell a callback's result from the 0 of a scroll and the -1 of
// a failed selection.
int RecordSelect(int userData, int index, ToolboxItem* item) {
    g_selected.push_back({userData, index, item->type});
    return 100 + index;
}

// The five items of the program, each recording its selection.
void AddFive(CToolbox& toolbox) {
    // Types are added in order from 0, so index and type are equal for these five items.
    for (int type = 0; type < 5; ++type) toolbox.AddItem(type, nullptr, RecordSelect, kSelectionToolCommand + type);
}

// The strip of a 176 x 220 client area.
constexpr RECT kStrip176 = {0, 220 - 29, 176, 220};

class ToolboxTest : public ::testing::Test {
protected:
    void SetUp() override { g_selected.clear(); }
};

// Expected geometry for one device. Each arrow is half a cell wide, rounded down: 29 / 2 = 14 puts
// the first cell at 14 and the right arrow at 176 - 14 = 162. The cells end at 14 + 5 x 29 = 159,
// and the gap up to the right arrow belongs to neither.
struct LayoutCase {
    const char* profile;
    int width;
    int height;
    bool labels;
    int cell;
    int firstCellLeft;
    int rightArrowLeft;
};

TEST_F(ToolboxTest, LayoutOfTheFiveItems) {
    const LayoutCase cases[] = {
        {"smartphone-176", 176, 29, true, 29, 14, 162},
        {"pocketpc", 240, 20, false, 20, 10, 230},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.profile);
        testing_support::TestDevice device(c.profile);
        CToolbox toolbox;
        AddFive(toolbox);
        EXPECT_EQ(toolbox.showLabels, c.labels);
        ASSERT_EQ(toolbox.GetHeight(), c.height);
        toolbox.Layout({0, 300 - c.height, c.width, 300});
        EXPECT_EQ(toolbox.visibleCount, 5);
        EXPECT_EQ(toolbox.leftArrowRect.left, 0);
        EXPECT_EQ(toolbox.leftArrowRect.right, c.firstCellLeft);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(toolbox.cellRects[i].left, c.firstCellLeft + i * c.cell);
            EXPECT_EQ(toolbox.cellRects[i].right, c.firstCellLeft + (i + 1) * c.cell);
            EXPECT_EQ(toolbox.cellRects[i].top, 300 - c.height);
        }
        EXPECT_EQ(toolbox.rightArrowRect.left, c.rightArrowLeft);
        EXPECT_EQ(toolbox.rightArrowRect.right, c.width);
    }
}

TEST_F(ToolboxTest, NarrowStripShowsThreeAndScrollsToTheSelection) {
    testing_support::TestDevice device("smartphone-176");
    CToolbox toolbox;
    AddFive(toolbox);
    // (3 + 1) x 20 fits in 80 pixels, (4 + 1) x 20 does not.
    toolbox.Layout({0, 0, 80, 29});
    EXPECT_EQ(toolbox.visibleCount, 3);
    EXPECT_EQ(toolbox.cellRects[0].right - toolbox.cellRects[0].left, 20);
    EXPECT_EQ(toolbox.SelectType(4), 104);
    // Three cells ending at item 4 start at item 2; a selection scrolls just far enough to show
    // the item.
    EXPECT_EQ(toolbox.firstVisible, 2);
    EXPECT_EQ(toolbox.GetSelectedType(), 4);
    EXPECT_EQ(toolbox.HandleKey(VK_F8), 0);
    EXPECT_EQ(toolbox.firstVisible, 1);
    // Digits name cells, not items: with firstVisible at 1, the first cell holds item 1, hence
    // 101.
    EXPECT_EQ(toolbox.HandleKey('1'), 101);
    EXPECT_EQ(toolbox.firstVisible, 1);
    EXPECT_EQ(toolbox.HandleKey('P'), 0);
    EXPECT_EQ(toolbox.HandleKey(VK_F9), 0);
    // Five items less three cells make 2 the largest firstVisible.
    EXPECT_EQ(toolbox.firstVisible, 2) << "no further than the last item";
    EXPECT_EQ(toolbox.HandleKey('Q'), 0);
    EXPECT_EQ(toolbox.Select(0), 100);
    EXPECT_EQ(toolbox.firstVisible, 0);
}

TEST_F(ToolboxTest, KeysSelectByCellAndIgnoreEmptyCells) {
    testing_support::TestDevice device("smartphone-176");
    CToolbox toolbox;
    AddFive(toolbox);
    toolbox.Layout(kStrip176);
    struct KeyCase {
        int key;
        int result;
    };
    // Digits and letters reach the same cells: 1 and W the first, 5 and Y the fifth. Keys for
    // cells past the fifth item give -1, while the scroll keys give 0 even though all five items
    // already show and nothing can move.
    for (const KeyCase c : {KeyCase{'1', 100}, KeyCase{'W', 100}, KeyCase{'5', 104}, KeyCase{'Y', 104},
                            KeyCase{'E', 101}, KeyCase{'6', -1}, KeyCase{'9', -1}, KeyCase{'A', -1}, KeyCase{VK_F8, 0},
                            KeyCase{VK_F9, 0}, KeyCase{'0', -1}, KeyCase{VK_RETURN, -1}}) {
        EXPECT_EQ(toolbox.HandleKey(c.key), c.result) << c.key;
        EXPECT_EQ(toolbox.firstVisible, 0);
    }
    // Five of the keys selected something; the last was E, the second cell, so the final record
    // has index 1.
    ASSERT_EQ(g_selected.size(), 5u);
    EXPECT_EQ(g_selected[4].userData, kPenToolCommand);
    EXPECT_EQ(g_selected[4].index, 1);
    EXPECT_EQ(toolbox.GetSelectedType(), 1);

    // A hidden strip has no height and still answers the keys.
    toolbox.SetVisible(false);
    EXPECT_EQ(toolbox.GetHeight(), 0);
    EXPECT_EQ(toolbox.HandleKey('3'), 102);
}

TEST_F(ToolboxTest, TapsOnCellsArrowsAndBoundaries) {
    testing_support::TestDevice device("smartphone-176");
    CToolbox toolbox;
    AddFive(toolbox);
    toolbox.Layout(kStrip176);
    struct TapCase {
        int x;
        int handled;
        int selectedIndex;  // -1: nothing selected
    };
    // Both edges of a cell are outside it. The first cell spans 14 to 43, so 42 hits it, 44 hits
    // the second, and 43 on the shared edge hits neither. The arrows follow the same rule, and a
    // tap inside one counts as handled although it selects nothing.
    const TapCase cases[] = {
        {20, 1, 0},  {43, 0, -1}, {42, 1, 0}, {44, 1, 1},   {158, 1, 4},  {159, 0, -1},
        {14, 0, -1}, {5, 1, -1},  {0, 0, -1}, {170, 1, -1}, {176, 0, -1}, {162, 0, -1},
    };
    for (const TapCase& c : cases) {
        g_selected.clear();
        EXPECT_EQ(toolbox.HandleTap(c.x), c.handled) << c.x;
        if (c.selectedIndex < 0) {
            EXPECT_TRUE(g_selected.empty()) << c.x;
        } else {
            ASSERT_EQ(g_selected.size(), 1u) << c.x;
            EXPECT_EQ(g_selected[0].index, c.selectedIndex);
        }
    }
}

TEST_F(ToolboxTest, AtMostNineteenItemsAndNineCells) {
    testing_support::TestDevice device;
    CToolbox toolbox;
    // Layout comes before the items here, so visibleCount has to follow as they are added.
    // Nineteen cells of 29 pixels would fit, (19 + 1) x 29 = 580, so the width is not what limits
    // it to nine.
    toolbox.Layout({0, 0, 600, 29});
    for (int i = 0; i < 19; ++i) EXPECT_EQ(toolbox.AddItem(i % 3, nullptr, nullptr, 0), i);
    EXPECT_EQ(toolbox.AddCustomItem(3, nullptr, 0, nullptr, nullptr), -1);
    EXPECT_EQ(toolbox.itemCount, 19);
    EXPECT_EQ(toolbox.visibleCount, 9) << "the key map covers nine cells";
    // Here -1 does not mean the selection failed: item 18 is selected and scrolled to, 18 - 9 + 1
    // = 10. An index out of range also returns -1 but leaves the selection alone.
    EXPECT_EQ(toolbox.Select(18), -1) << "no callback";
    EXPECT_EQ(toolbox.selectedIndex, 18);
    EXPECT_EQ(toolbox.firstVisible, 10);
    EXPECT_EQ(toolbox.Select(19), -1);
    EXPECT_EQ(toolbox.Select(-1), -1);
    EXPECT_EQ(toolbox.selectedIndex, 18);
    // The items have types 0 to 2, so type 7 finds none and the selection stays.
    EXPECT_EQ(toolbox.SelectType(7), -1);
    EXPECT_EQ(toolbox.selectedIndex, 18);
}

TEST_F(ToolboxTest, LabelSetFollowsTheKeyboardSetting) {
    testing_support::TestDevice device;
    {
        CToolbox toolbox;
        EXPECT_EQ(std::u16string(toolbox.cellLabels[0]), u"1");
        EXPECT_EQ(std::u16string(toolbox.leftLabel), u"*");
        EXPECT_EQ(std::u16string(toolbox.rightLabel), u"#");
        EXPECT_TRUE(toolbox.showLabels);
    }
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, u"\\SOFTWARE\\MICROSOFT\\SHELL", 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    DWORD one = 1;
    RegSetValueExW(key, u"HasKeyboard", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
    // A new toolbox is needed to see the changed setting; the labels become the letters that
    // HandleKey accepts for the same cells.
    CToolbox toolbox;
    EXPECT_EQ(std::u16string(toolbox.cellLabels[0]), u"W");
    EXPECT_EQ(std::u16string(toolbox.cellLabels[8]), u"A");
    EXPECT_EQ(std::u16string(toolbox.leftLabel), u"Q");
    EXPECT_EQ(std::u16string(toolbox.rightLabel), u"P");
}

}  // namespace
