/*
 * Checks the vertical scroll bar, both as numbers and as pixels. The range, page and position set
 * through SetRange decide whether the bar exists, how wide the client area is and where the thumb
 * stands. The tests read these back through the API and from the composed screen, which also shows
 * whether painting stays off the strip.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/internal/screen_layout.h"
#include "user_fixture.h"

namespace user_test {
namespace {

using ScrollBars = UserFixture;

// Composes the screen anew on each call, so it sees the present state. Pixels are stored row by
// row; x and y must lie inside the image, as they are not checked.
uint32_t Pixel(int x, int y) {
    platform::ScreenImage s = platform::ComposeScreen();
    return s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)];
}

// A COLORREF keeps red in its lowest byte, while screen pixels keep it in bits 16 to 23. RGB(0x12,
// 0x34, 0x56) is 0x563412 and becomes 0x123456.
uint32_t Screen(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

int ClientWidth(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client.right - client.left;
}

// The range starts at 0. The result is the position after clamping, which can differ from pos.
int SetRange(HWND window, int max, UINT page, int pos) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, max, page, pos, 0};
    return SetScrollInfo(window, SB_VERT, &info, TRUE);
}

TEST_F(ScrollBars, TheBarTakesItsStripWhileTheRangeExceedsThePage) {
    HWND main = Make("main", WS_VISIBLE | WS_VSCROLL);
    std::vector<int> sizes;
    On(main, [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_SIZE) sizes.push_back(LOWORD(l));
        return std::nullopt;
    });
    Pump();
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    struct Step {
        int max;
        UINT page;
        int pos;
        int shownPos;  // after clamping to the last page
        int clientWidth;
    };
    // The last position is max - page + 1: 199 - 100 + 1 = 100, so 500 is cut to 100, and with a
    // page of 50 the position 150 is just allowed.
    const Step steps[] = {
        {99, 100, 0, 0, 240},  // all of it fits: no bar
        {199, 100, 500, 100, 240 - bar},
        {199, 100, -5, 0, 240 - bar},
        {199, 50, 150, 150, 240 - bar},
        {49, 100, 30, 0, 240},  // shrunk to fit: the bar goes
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.max);
        EXPECT_EQ(SetRange(main, s.max, s.page, s.pos), s.shownPos);
        SCROLLINFO read{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(main, SB_VERT, &read));
        EXPECT_EQ(read.nPos, s.shownPos);
        EXPECT_EQ(ClientWidth(main), s.clientWidth);
    }
    // The window heard of each change of its client width, and of no other.
    EXPECT_EQ(sizes, (std::vector<int>{240 - bar, 240}));

    // The widest range there is, drawn and read without overflowing.
    SCROLLINFO widest{sizeof(SCROLLINFO), SIF_ALL, INT_MIN, INT_MAX, 0xFFFFFFFFu, INT_MAX, 0};
    // The page is one short of the full range of 2^32 values, so there are just two positions,
    // INT_MIN and INT_MIN + 1, and INT_MAX is cut to the second.
    EXPECT_EQ(SetScrollInfo(main, SB_VERT, &widest, TRUE), INT_MIN + 1);
    Pump();
    EXPECT_EQ(ClientWidth(main), 240 - bar);
}

TEST_F(ScrollBars, TheThumbShowsThePositionAndNoPaintingCoversTheBar) {
    HWND main = Make("main", WS_VISIBLE | WS_VSCROLL);
    // As wide as the whole window, so it reaches under the strip and would cover the bar if it
    // were not clipped.
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, main, RECT{0, 0, 240, 40});
    Pump();
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const RECT work = platform::screen::WorkArea();
    const int barX = 240 - bar / 2;
    const uint32_t track = Screen(GetSysColor(COLOR_SCROLLBAR)), thumb = Screen(GetSysColor(COLOR_BTNSHADOW));
    SetRange(main, 999, 100, 0);
    Pump();
    EXPECT_EQ(Pixel(barX, work.top + 5), thumb);
    EXPECT_EQ(Pixel(barX, work.bottom - 5), track);

    // Neither the window's own context nor its child's reaches the strip.
    for (HWND w : {main, child}) {
        HDC dc = GetDC(w);
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        RECT all{0, 0, 240, 320};
        FillRect(dc, &all, black);
        ReleaseDC(w, dc);
    }
    EXPECT_EQ(Pixel(barX, work.top + 5), thumb);
    // One bar's width further left the fill did arrive, so the bar was spared by clipping and not
    // by a fill that failed.
    EXPECT_EQ(Pixel(barX - bar, work.top + 5), Screen(RGB(0, 0, 0)));

    // 900 is the last position, 999 - 100 + 1. There is no pump before the checks: setting the
    // position with redraw must draw the bar at once.
    SetRange(main, 999, 100, 900);
    EXPECT_EQ(Pixel(barX, work.top + 5), track);
    EXPECT_EQ(Pixel(barX, work.bottom - 5), thumb);
    // A repaint from nothing draws it the same.
    InvalidateRect(main, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Pixel(barX, work.top + 5), track);
    EXPECT_EQ(Pixel(barX, work.bottom - 5), thumb);
}

}  // namespace
}  // namespace user_test
