/*
 * Checks the final screen image put together from the title strip, windows, busy cursor and menus.
 * The tests build windows with the fixture's helpers, let messages run with Pump, and then compose
 * the screen and look at single pixels or count how many differ between two frames. Comparing
 * frames avoids fixed images, so a change of font or colour does not break the tests by itself.
 * Positions inside a window must be shifted by the top of the work area to become screen
 * positions.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/internal/screen_layout.h"
#include "user_fixture.h"

using ::testing::ElementsAre;

namespace user_test {
namespace {

// Composes the whole screen anew on every call, so it sees the state of that moment. The
// coordinates are screen coordinates and must lie on the screen, as they are not checked.
uint32_t Pixel(int x, int y) {
    platform::ScreenImage s = platform::ComposeScreen();
    return s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)];
}

// Screen pixels of a COLORREF (0x00RRGGBB).
uint32_t Screen(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

void Paint(HDC dc, RECT r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Both frames must have the given width, and the area must lie inside them. Its right and bottom
// edges are not counted.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, RECT area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            n += a[i] != b[i];
        }
    return n;
}

// Copies the pixels out, so that a frame can be kept and compared with later ones.
std::vector<uint32_t> Frame() {
    platform::ScreenImage s = platform::ComposeScreen();
    return std::vector<uint32_t>(s.pixels.begin(), s.pixels.end());
}

using Composition = UserFixture;

TEST_F(Composition, TheTitleStripShowsTheActiveWindowsTitle) {
    platform::ScreenImage empty = platform::ComposeScreen();
    ASSERT_EQ(empty.width, 240);
    ASSERT_EQ(empty.height, 320);
    // Taken before any window exists, as the picture of a strip without a title.
    std::vector<uint32_t> before = Frame();
    HWND main = Make("Tintora");
    Pump();
    EXPECT_EQ(platform::CurrentScreenFacts().title, u"Tintora");
    const RECT strip{0, 0, 240, platform::screen::TitleStripHeight()};
    std::vector<uint32_t> titled = Frame();
    EXPECT_GT(Differing(before, titled, 240, strip), 20) << "the title is drawn in the strip";
    SetWindowTextW(main, u"Other");
    EXPECT_EQ(platform::CurrentScreenFacts().title, u"Other");
    EXPECT_GT(Differing(titled, Frame(), 240, strip), 0);
    // The strip drawn for the old title again is the one first drawn.
    SetWindowTextW(main, u"Tintora");
    EXPECT_EQ(Differing(titled, Frame(), 240, strip), 0);
}

TEST_F(Composition, PaintedPixelsShowAtTheWindowsPlace) {
    HWND main = Make("main");
    On(main, [](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        Paint(dc, RECT{10, 20, 30, 40}, RGB(200, 0, 0));
        EndPaint(w, &ps);
        return 0;
    });
    Pump();
    // The window's client area begins at the top of the work area: the pixel at 15, top + 25 is
    // 15, 25 in the window and falls inside the painted rectangle, while x = 5 falls outside it.
    const int top = platform::screen::WorkArea().top;
    EXPECT_EQ(Pixel(15, top + 25), Screen(RGB(200, 0, 0)));
    EXPECT_EQ(Pixel(5, top + 25), Screen(RGB(255, 255, 255))) << "erased with the class brush";
}

TEST_F(Composition, ACoveredWindowsDrawingStaysUnderTheWindowAbove) {
    HWND below = Make("below");
    // Covers screen rows 100 to 199, so row 150 belongs to this window and row 60 to the one
    // below.
    HWND above = Make("above", WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 100, 240, 200});
    Pump();
    HDC dc = GetDC(below);
    Paint(dc, RECT{0, 0, 240, 300}, RGB(0, 160, 0));
    ReleaseDC(below, dc);
    EXPECT_EQ(Pixel(50, 150), Screen(RGB(255, 255, 255))) << "the window above still shows";
    EXPECT_EQ(Pixel(50, 60), Screen(RGB(0, 160, 0)));
    DestroyWindow(above);
    // No messages are pumped after the window is destroyed, so the green cannot come from a
    // repaint; it was stored when it was drawn under the cover.
    EXPECT_EQ(Pixel(50, 150), Screen(RGB(0, 160, 0))) << "the covered part was kept";
}

TEST_F(Composition, AChildsContextIsClippedToTheChild) {
    HWND main = Make("main");
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, main, RECT{10, 10, 20, 20});
    Pump();
    HDC dc = GetDC(child);
    // The rectangle reaches past the child, which covers 10 to 20 both ways, on all four sides.
    // The points 5, 5 and 25, 15 of the parent must stay white.
    Paint(dc, RECT{-50, -50, 200, 200}, RGB(0, 0, 200));
    ReleaseDC(child, dc);
    const int top = platform::screen::WorkArea().top;
    EXPECT_EQ(Pixel(15, top + 15), Screen(RGB(0, 0, 200)));
    EXPECT_EQ(Pixel(25, top + 15), Screen(RGB(255, 255, 255)));
    EXPECT_EQ(Pixel(5, top + 5), Screen(RGB(255, 255, 255)));
}

TEST_F(Composition, TheBusyCursorShowsWhileSetAndShown) {
    Make("main");
    Pump();
    std::vector<uint32_t> plain = Frame();
    const RECT centre{100, 140, 140, 180};
    HCURSOR busy = reinterpret_cast<HCURSOR>(uintptr_t(0x10));  // only compared, never drawn
    SetCursor(busy);
    EXPECT_EQ(Differing(plain, Frame(), 240, centre), 0) << "set but not shown";
    // ShowCursor returns the new display count, and the cursor shows from 0 upwards. The result 0
    // here means the count started at -1, hidden, and the call with FALSE brings it back there.
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_GT(Differing(plain, Frame(), 240, centre), 0);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    SetCursor(nullptr);
    EXPECT_EQ(Differing(plain, Frame(), 240, centre), 0);
}

TEST_F(Composition, AnOpenMenuCoversTheBottomOfTheWorkArea) {
    HWND main = Make("main");
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 1, u"One");
    AppendMenuW(popup, MF_STRING, 2, u"Two");
    // The first key carries a command number, the second a menu. Pressing VK_F2 below opens that
    // menu.
    platform::user::SoftKey keys[] = {{5, u"Left", nullptr}, {0, u"Menu", popup}};
    ASSERT_TRUE(platform::user::CreateSoftKeyBar(main, keys));
    Pump();
    std::vector<uint32_t> closed = Frame();
    Press(VK_F2);
    std::vector<uint32_t> open = Frame();
    RECT work = platform::screen::WorkArea();
    // The open menu must change the lower right of the work area and leave its top 40 rows alone.
    EXPECT_GT(Differing(closed, open, 240, RECT{120, work.bottom - 40, 240, work.bottom}), 100);
    EXPECT_EQ(Differing(closed, open, 240, RECT{0, work.top, 240, work.top + 40}), 0);
    // Destroying a menu that is still open must also close it on the screen.
    DestroyMenu(popup);
    EXPECT_FALSE(platform::CurrentScreenFacts().menuOpen);
}

TEST_F(Composition, AScreenshotOfTheComposedScreen) {
    HWND main = Make("Tintora");
    // The menu holds a submenu, a separator and a checked entry, so that composing has to draw
    // these kinds of rows too.
    HMENU popup = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 3, u"Selection");
    AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Tools");
    AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(popup, MF_STRING | MF_CHECKED, 1, u"Show Toolbox");
    AppendMenuW(popup, MF_STRING, 2, u"Exit");
    platform::user::SoftKey keys[] = {{5, u"Save", nullptr}, {0, u"Menu", popup}};
    platform::user::CreateSoftKeyBar(main, keys);
    Pump();
    Press(VK_F2);
    std::filesystem::path file = device_.home() / "screen.png";
    std::string error;
    ASSERT_TRUE(platform::SaveScreenshotPng(file, &error)) << error;
    // Only a successful save and a file that is not tiny are required; the picture's content is
    // not compared.
    EXPECT_GT(std::filesystem::file_size(file), 100u);
}

}  // namespace
}  // namespace user_test
