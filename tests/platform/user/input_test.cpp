/*
 * Checks how focus, activation, keys, accelerators and the stylus reach windows. The tests create
 * named windows, clear the log that creation filled, then drive input or call the API and compare
 * the logged messages as an exact ordered list. Handlers installed with On step in where a test
 * must react to a message or read its parameters. Geometry, window lookup and the foreground
 * window are checked through return values instead of the log.
 */
#include <gtest/gtest.h>

#include "platform/internal/screen_layout.h"
#include "user_fixture.h"

using platform::InputEvent;
using ::testing::ElementsAre;

namespace user_test {
namespace {

using Input = UserFixture;

TEST_F(Input, FocusMovesWithKillBeforeSetAndFollowsActivation) {
    HWND main = Make("main");
    HWND a = Make("a", WS_CHILD | WS_VISIBLE, main, RECT{0, 0, 10, 10});
    HWND b = Make("b", WS_CHILD | WS_VISIBLE, main, RECT{10, 0, 20, 10});
    HWND other = Make("other");
    // The window created last is active, so focusing a below has to cross from one top-level
    // window to another.
    EXPECT_EQ(GetActiveWindow(), other);
    ClearLog();
    // Focusing a child first activates its top-level window. Main therefore takes the focus as
    // part of its activation and loses it again to a, which gives the main:SETFOCUS and
    // main:KILLFOCUS pair in the log.
    SetFocus(a);
    SetFocus(b);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_THAT(Logged({"ACTIVATE", "SETFOCUS", "KILLFOCUS"}),
                ElementsAre("other:ACTIVATE(0)", "other:KILLFOCUS", "main:ACTIVATE(1)", "main:SETFOCUS",
                            "main:KILLFOCUS", "a:SETFOCUS", "a:KILLFOCUS", "b:SETFOCUS"));
    EXPECT_EQ(GetActiveWindow(), main);

    ClearLog();
    // The focus is dropped before WM_DESTROY arrives, and it becomes null; it does not pass to the
    // parent or to the sibling.
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_THAT(Logged({"KILLFOCUS", "DESTROY"}), ElementsAre("b:KILLFOCUS", "b:DESTROY"));
}

TEST_F(Input, DestroyingTheActiveWindowActivatesItsOwner) {
    HWND main = Make("main");
    // Created after main and not its owner, this window shows that activation follows ownership
    // and not the order of creation.
    Make("unrelated", WS_VISIBLE);
    HWND dialog = Make("dialog", WS_POPUP | WS_VISIBLE, main, RECT{0, 27, 240, 293});
    EXPECT_EQ(GetActiveWindow(), dialog);
    DestroyWindow(dialog);
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), main);
}

TEST_F(Input, KeysGoToTheFocusWithRepeatBitsAndTypedCharacters) {
    HWND main = Make("main");
    HWND field = Make("field", WS_CHILD | WS_VISIBLE, main, RECT{0, 0, 50, 20});
    LPARAM down = 0, repeat = 0;
    On(field, [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        // The low word of a key-down lParam holds a repeat count of at least 1, so a zero in down
        // means no key press was seen yet. The first press lands in down and the held one in
        // repeat.
        if (m == WM_KEYDOWN) (down ? repeat : down) = l;
        return std::nullopt;
    });
    SetFocus(field);
    ClearLog();
    Key('5', true, u'5');
    Key('5', true, u'5', true);
    Key('5', false);
    Key(0, true, u'\u00e9');  // a character without a key
    EXPECT_THAT(Logged({"KEYDOWN", "KEYUP", "CHAR"}),
                ElementsAre("field:KEYDOWN(53)", "field:CHAR(53)", "field:KEYDOWN(53)", "field:CHAR(53)",
                            "field:KEYUP(53)", "field:CHAR(233)"));
    EXPECT_EQ(down & 0xFFFF, 1);
    // Bit 30 tells whether the key was already down: clear for the first press, set for the
    // repeat.
    EXPECT_EQ(down & (LPARAM(1) << 30), 0);
    EXPECT_NE(repeat & (LPARAM(1) << 30), 0);

    SetFocus(nullptr);
    ClearLog();
    Press(VK_RIGHT);
    EXPECT_THAT(Logged({"KEYDOWN", "CHAR"}), ElementsAre("main:KEYDOWN(39)")) << "no focus: the active window";
    EnableWindow(main, FALSE);
    ClearLog();
    Press(VK_RIGHT);
    EXPECT_TRUE(Logged({"KEYDOWN"}).empty()) << "a disabled window gets no input";
}

struct AccelCase {
    int key;
    bool ctrl;
    UINT message;
    int command;  // 0: not translated
};

// Each case runs with a fresh window and a fresh accelerator table.
class Accelerators : public UserFixture, public ::testing::WithParamInterface<AccelCase> {};

TEST_P(Accelerators, TranslateMatchesKeyAndModifiers) {
    const AccelCase c = GetParam();
    HWND main = Make("main");
    ACCEL table[] = {{FVIRTKEY | FCONTROL, 'A', 40003}, {FVIRTKEY | FCONTROL, 'Q', 1}, {FVIRTKEY, VK_F8, 77}};
    HACCEL accel = CreateAcceleratorTableW(table, 3);
    ASSERT_TRUE(accel);
    platform::InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.key = c.key;
    e.ctrl = c.ctrl;
    // The message built below carries no modifiers. Delivering the key event first sets the key
    // state, which is where the Ctrl state can be found.
    platform::user::DeliverInput(e);
    EXPECT_EQ(GetKeyState(VK_CONTROL) < 0, c.ctrl);
    // Built by hand so that its type can differ from the delivered event, as in the WM_KEYUP case.
    MSG m{main, c.message, static_cast<WPARAM>(c.key), 1, 0, {}};
    ClearLog();
    EXPECT_EQ(TranslateAcceleratorW(main, accel, &m), c.command ? 1 : 0);
    if (c.command)
        EXPECT_THAT(Logged({"COMMAND"}), ElementsAre("main:COMMAND(" + std::to_string(c.command) + ")"));
    else
        EXPECT_TRUE(Logged({"COMMAND"}).empty());
    EXPECT_TRUE(DestroyAcceleratorTable(accel));
    // The same message that matched before must fail once the table is destroyed.
    EXPECT_EQ(TranslateAcceleratorW(main, accel, &m), 0);
}

// Modifiers must match exactly. F8 is listed without FCONTROL, so F8 alone sends 77 while Ctrl+F8
// sends nothing, just as A without Ctrl does not reach 40003.
INSTANTIATE_TEST_SUITE_P(Cases, Accelerators,
                         ::testing::Values(AccelCase{'A', true, WM_KEYDOWN, 40003},
                                           AccelCase{'A', false, WM_KEYDOWN, 0}, AccelCase{'Q', true, WM_KEYDOWN, 1},
                                           AccelCase{VK_F8, false, WM_KEYDOWN, 77},
                                           AccelCase{VK_F8, true, WM_KEYDOWN, 0}, AccelCase{'A', true, WM_KEYUP, 0}));

TEST_F(Input, StylusGoesToTheWindowUnderItInClientPixels) {
    HWND main = Make("main");
    ASSERT_TRUE(Make("pad", WS_CHILD | WS_VISIBLE, main, RECT{20, 30, 120, 130}));
    RECT r;
    GetWindowRect(main, &r);
    ClearLog();
    // The pad starts at (20,30) in main, so (25,40) becomes (5,10) in its own pixels. With no
    // capture set, the release is placed by its own position and goes to main.
    Stylus(InputEvent::Kind::StylusDown, r.left + 25, r.top + 40);
    Stylus(InputEvent::Kind::StylusUp, r.left + 5, r.top + 5);
    EXPECT_THAT(Logged({"DOWN", "UP"}), ElementsAre("pad:DOWN(5,10)", "main:UP(5,5)"));
}

TEST_F(Input, CaptureKeepsTheStylusEvenOutsideWithNegativeCoordinates) {
    HWND main = Make("main");
    HWND pad = Make("pad", WS_CHILD | WS_VISIBLE, main, RECT{20, 30, 120, 130});
    RECT r;
    GetWindowRect(pad, &r);
    // The handler returns nullopt even after acting, so the default handling still runs.
    On(pad, [](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN) SetCapture(w);
        if (m == WM_LBUTTONUP) ReleaseCapture();
        return std::nullopt;
    });
    ClearLog();
    Stylus(InputEvent::Kind::StylusDown, r.left + 1, r.top + 1);
    EXPECT_EQ(GetCapture(), pad);
    // The point lies left of and above the pad, so both coordinates are negative and must keep
    // their sign when packed into lParam.
    Stylus(InputEvent::Kind::StylusMove, r.left - 15, r.top - 7);
    Stylus(InputEvent::Kind::StylusUp, r.left - 15, r.top - 7);
    // The capture ended with the release before, so the same point now belongs to main: (20-15,
    // 30-7) is (5,23).
    Stylus(InputEvent::Kind::StylusDown, r.left - 15, r.top - 7);
    EXPECT_THAT(
        Logged({"DOWN", "MOVE", "UP", "CAPTURECHANGED"}),
        ElementsAre("pad:DOWN(1,1)", "pad:MOVE(-15,-7)", "pad:UP(-15,-7)", "pad:CAPTURECHANGED", "main:DOWN(5,23)"));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, GeometryMapsBetweenWindowsAndTheScreen) {
    HWND main = Make("main");
    HWND pad = Make("pad", WS_CHILD | WS_VISIBLE, main, RECT{20, 30, 120, 130});
    RECT work = platform::screen::WorkArea(), r;
    GetWindowRect(main, &r);
    EXPECT_EQ(r.top, work.top);
    EXPECT_EQ(r.bottom, work.bottom);
    // Client point (1,2) of the pad is (21,32) in main, and main begins at the top of the work
    // area, which adds work.top to y.
    POINT p{1, 2};
    ClientToScreen(pad, &p);
    EXPECT_EQ(p.x, 21);
    EXPECT_EQ(p.y, work.top + 32);
    EXPECT_EQ(WindowFromPoint(p), pad);
    POINT q{0, 0};
    MapWindowPoints(pad, main, &q, 1);
    EXPECT_EQ(q.x, 20);
    EXPECT_EQ(q.y, 30);
    EXPECT_EQ(GetParent(pad), main);
    EXPECT_EQ(GetWindow(main, GW_CHILD), pad);
}

TEST_F(Input, FindWindowAndTheForegroundHandleWithItsLowBitSet) {
    HWND main = Make("main");
    HWND other = Make("other");
    EXPECT_EQ(FindWindowW(u"LOGGING", nullptr), other) << "class names ignore case; the top window first";
    EXPECT_EQ(FindWindowW(u"logging", u"main"), main);
    EXPECT_EQ(platform::user::FindLocalWindow(u"logging"), other);
    EXPECT_EQ(platform::user::FindLocalWindow(u"none"), nullptr);
    // The low bit is not part of the handle and has to be masked off before the window is looked
    // up. Main was not in front before, so the checks below prove a real change.
    ASSERT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(main) | 1)));
    EXPECT_EQ(GetForegroundWindow(), main);
    EXPECT_EQ(platform::CurrentScreenFacts().title, u"main");
}

}  // namespace
}  // namespace user_test
