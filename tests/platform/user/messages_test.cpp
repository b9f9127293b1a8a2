/*
 * Checks how windows get their messages: the order in which they are sent, posted and painted, how
 * destruction spreads, and how message loops end. Tests make windows through the fixture, whose
 * shared log records what reaches each one, and hook a window to answer a message or act in the
 * middle of it. Those about order clear the log, cause something, pump until idle and compare the
 * filtered log. Those about input queue keys or a script and run their own GetMessageW loop, which
 * ends when the input runs out.
 */
#include <gtest/gtest.h>

#include "user_fixture.h"

using platform::InputEvent;
using ::testing::ElementsAre;

namespace user_test {
namespace {

using Messages = UserFixture;

// Creation sends its messages before Make returns, so they are in the log without a pump. PAINT is
// in the filter but not in the expected list, because painting waits for the queue.
TEST_F(Messages, CreationShowsActivatesAndPaintsParentBeforeChild) {
    HWND main = Make("main");
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, main, RECT{10, 10, 50, 50});
    ASSERT_TRUE(main && child);
    EXPECT_THAT(
        Logged({"CREATE", "SHOW", "ACTIVATE", "SETFOCUS", "PAINT"}),
        ElementsAre("main:CREATE", "main:SHOW", "main:ACTIVATE(1)", "main:SETFOCUS", "child:CREATE", "child:SHOW"));
    ClearLog();
    Pump();
    // Each window logs its PAINT before its ERASEBKGND, because the erase message is sent from
    // inside the handling of the paint.
    EXPECT_THAT(Logged({"PAINT", "ERASEBKGND"}),
                ElementsAre("main:PAINT", "main:ERASEBKGND", "child:PAINT", "child:ERASEBKGND"));
    ClearLog();
    Pump();
    EXPECT_TRUE(Logged({"PAINT"}).empty()) << "painting validates";
}

// The handler of USER+1 posts USER+3 while USER+2 is still waiting, so USER+3 goes behind it. The
// paint was asked for before all three and still comes last.
TEST_F(Messages, PaintComesOnlyWhenTheQueueIsEmpty) {
    HWND main = Make("main");
    Pump();
    ClearLog();
    InvalidateRect(main, nullptr, FALSE);
    PostMessageW(main, WM_USER + 1, 0, 0);
    PostMessageW(main, WM_USER + 2, 0, 0);
    On(main, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 1) PostMessageW(main, WM_USER + 3, 0, 0);
        return std::nullopt;
    });
    Pump();
    EXPECT_THAT(Logged({"PAINT", "USER"}), ElementsAre("main:USER+1", "main:USER+2", "main:USER+3", "main:PAINT"));
}

// One way to invalidate and to answer WM_ERASEBKGND, with what should follow. expectFErase is what
// BeginPaint reports: TRUE means that the background is still to be erased by the painter.
struct EraseCase {
    BOOL erase;
    std::optional<LRESULT> eraseAnswer;  // nullopt: default handling
    bool expectEraseMessage;
    BOOL expectFErase;
};

class EraseFlag : public UserFixture, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(EraseFlag, BeginPaintErasesOnlyWhenAsked) {
    const EraseCase c = GetParam();
    HWND main = Make("main");
    Pump();
    ClearLog();
    // Neither TRUE nor FALSE, so a case in which no paint arrives fails.
    BOOL fErase = -1;
    RECT rcPaint{};
    On(main, [&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Answers the erase message only when the case has an answer; otherwise it falls through
        // to the next line and gets the default handling.
        if (m == WM_ERASEBKGND && c.eraseAnswer) return c.eraseAnswer;
        if (m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        fErase = ps.fErase;
        rcPaint = ps.rcPaint;
        EndPaint(w, &ps);
        return 0;
    });
    RECT part{5, 6, 30, 40};
    InvalidateRect(main, &part, c.erase);
    Pump();
    EXPECT_EQ(!Logged({"ERASEBKGND"}).empty(), c.expectEraseMessage);
    EXPECT_EQ(fErase, c.expectFErase);
    EXPECT_EQ(rcPaint.left, 5);
    EXPECT_EQ(rcPaint.bottom, 40);
}

// Without the erase flag no erase message is sent. With it, default handling erases and fErase is
// FALSE, while an answer of 0 says nothing was erased, so fErase stays TRUE.
INSTANTIATE_TEST_SUITE_P(Cases, EraseFlag,
                         ::testing::Values(EraseCase{FALSE, std::nullopt, false, FALSE},
                                           EraseCase{TRUE, std::nullopt, true, FALSE},
                                           EraseCase{TRUE, LRESULT(0), true, TRUE}));

// The two rectangles don't touch, and the update rectangle is the box around both: left 0 comes
// from the first, bottom 50 from the second. Validating with no rectangle clears all of it.
TEST_F(Messages, InvalidationsAddUpUntilPainted) {
    HWND main = Make("main");
    Pump();
    RECT a{0, 0, 10, 10}, b{20, 30, 40, 50}, u{};
    InvalidateRect(main, &a, FALSE);
    InvalidateRect(main, &b, FALSE);
    ASSERT_TRUE(GetUpdateRect(main, &u, FALSE));
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.bottom, 50);
    ValidateRect(main, nullptr);
    EXPECT_FALSE(GetUpdateRect(main, &u, FALSE));
}

// The outer send waits for the inner one: b answers 4 * 10 = 40, and a adds 1 to make 41. Both
// results come back without a pump.
TEST_F(Messages, SendWithinSendReturnsInnerResults) {
    HWND a = Make("a");
    HWND b = Make("b");
    On(b, [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 2) return LRESULT(w * 10);
        return std::nullopt;
    });
    On(a, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 1) return SendMessageW(b, WM_USER + 2, w, 0) + 1;
        return std::nullopt;
    });
    ClearLog();
    EXPECT_EQ(SendMessageW(a, WM_USER + 1, 4, 0), 41);
    EXPECT_THAT(Logged({"USER"}), ElementsAre("a:USER+1", "b:USER+2"));
}

TEST_F(Messages, PostedMessagesKeepTheirOrderAndStaleHandlesFail) {
    HWND a = Make("a");
    HWND b = Make("b");
    Pump();
    ClearLog();
    PostMessageW(a, WM_USER + 1, 0, 0);
    PostMessageW(b, WM_USER + 2, 0, 0);
    PostMessageW(a, WM_USER + 3, 0, 0);
    PostMessageW(b, WM_USER + 4, 0, 0);
    // Destroyed before the pump, while its two messages are still queued between those of a.
    DestroyWindow(b);
    Pump();
    EXPECT_THAT(Logged({"USER"}), ElementsAre("a:USER+1", "a:USER+3")) << "a destroyed window's messages go with it";
    EXPECT_FALSE(PostMessageW(b, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageW(b, WM_USER, 0, 0), 0);
    EXPECT_FALSE(IsWindow(b));
}

// The order matters to handlers: in WM_DESTROY a parent can still use its children, but the
// windows it owns are already gone. An owned window takes its own child with it before the
// parent's turn comes.
TEST_F(Messages, DestroyTakesOwnedWindowsFirstAndChildrenAfterTheParent) {
    HWND main = Make("main");
    HWND c1 = Make("c1", WS_CHILD | WS_VISIBLE, main, RECT{0, 0, 10, 10});
    HWND c2 = Make("c2", WS_CHILD | WS_VISIBLE, main, RECT{10, 0, 20, 10});
    HWND owned = Make("owned", WS_POPUP | WS_VISIBLE, main, RECT{0, 40, 100, 100});
    HWND ownedChild = Make("ownedChild", WS_CHILD | WS_VISIBLE, owned, RECT{0, 0, 5, 5});
    bool childrenAliveInParentDestroy = false;
    On(main, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Looks at the windows at the moment main is told, since after DestroyWindow returns they
        // are all gone and the order can't be seen.
        if (m == WM_DESTROY) childrenAliveInParentDestroy = IsWindow(c1) && IsWindow(c2) && !IsWindow(owned);
        return std::nullopt;
    });
    ClearLog();
    ASSERT_TRUE(DestroyWindow(main));
    EXPECT_THAT(Logged({"DESTROY"}),
                ElementsAre("owned:DESTROY", "ownedChild:DESTROY", "main:DESTROY", "c1:DESTROY", "c2:DESTROY"));
    EXPECT_TRUE(childrenAliveInParentDestroy);
    for (HWND h : {main, c1, c2, owned, ownedChild}) EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(main));
}

TEST_F(Messages, CloseDestroysByDefaultAndCreateCanRefuse) {
    HWND main = Make("main");
    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main));

    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        // An answer of -1 to WM_CREATE refuses the window, and CreateWindowExW then returns null.
        return m == WM_CREATE ? -1 : DefWindowProcW(w, m, wp, lp);
    };
    wc.lpszClassName = u"refuses";
    ASSERT_TRUE(RegisterClassW(&wc));
    EXPECT_FALSE(RegisterClassW(&wc)) << "a class name is registered once";
    EXPECT_EQ(CreateWindowExW(0, u"refuses", u"", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(CreateWindowExW(0, u"no such class", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    // The first window is gone, and the refused one must not have become active, although it asked
    // to be visible.
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

// The quit is requested after a post, so the posted message must come out first.
TEST_F(Messages, QuitEndsGetMessageAfterThePostedMessages) {
    HWND main = Make("main");
    PostMessageW(main, WM_USER + 1, 0, 0);
    PostQuitMessage(3);
    MSG m;
    ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_USER + 1u);
    // The new window may have a paint waiting, and the test takes it on either side of the quit.
    // GetMessageW returns 0 for WM_QUIT but still fills in m, so the checks after the loop can
    // read the exit code 3.
    while (m.message == WM_USER + 1u || m.message == WM_PAINT) {
        DispatchMessageW(&m);
        if (!GetMessageW(&m, nullptr, 0, 0)) break;
    }
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
}

// No input is queued, so the loop reaches the end of input once it has nothing left to do. The
// device then sends the "quit" command, and as the handler only counts it, GetMessageW returns 0
// on its own account.
TEST_F(Messages, EndOfInputAsksTheProgramToQuitOnceThenEndsEveryLoop) {
    HWND main = Make("main");
    int quits = 0;
    device_.device().SetAutomationHandler([&](std::string_view command, std::string_view) {
        if (command == "quit") ++quits;
        return std::string();
    });
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(IsWindow(main)) << "the handler chose to do nothing";
    // The end of input is a lasting state, unlike a posted quit message that one loop takes away,
    // and it must not ask the program a second time.
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0) << "a later loop ends as well";
    EXPECT_EQ(quits, 1);
}

// The script's clock is the input clock: a timer falls due only as a sleep
// moves it, posts one message however far behind it is, and a killed timer
// posts nothing more.
TEST_F(Messages, TimersPostOnTheInputClockAndStopWhenKilled) {
    HWND main = Make("main");
    // A timer with a callback is refused with 0, and so is one for a handle that is no window.
    // Neither leaves a timer running under id 7.
    EXPECT_EQ(SetTimer(main, 7, 500, [](HWND, UINT, UINT_PTR, DWORD) {}), 0u) << "only posted timers";
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x5150), 7, 500, nullptr), 0u);
    ASSERT_EQ(SetTimer(main, 7, 500, nullptr), 7u);
    ASSERT_EQ(SetTimer(main, 8, 500, nullptr), 8u);
    // The sleeps move the clock to 200, 500 and 1700. Nothing is due at 200, and both timers are
    // due at 500. By 1700 timer 7 has passed both 1000 and 1500, yet it posts a single message.
    device_.input().AddScript("sleep 200\nsleep 300\nsleep 1200\n", "timers");
    std::vector<std::pair<WPARAM, LONG>> fired;
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) {
        if (m.message == WM_TIMER) {
            fired.emplace_back(m.wParam, GetMessageTime());
            // Timer 8 is due at 500 as well, but timer 7 comes first. Killing 8 here, before its
            // message is fetched, must keep that message from arriving.
            if (fired.size() == 1) {
                EXPECT_TRUE(KillTimer(main, 8));
            }
        }
        DispatchMessageW(&m);
    }
    EXPECT_THAT(fired, ElementsAre(std::pair<WPARAM, LONG>{7, 500}, std::pair<WPARAM, LONG>{7, 1700}));
    EXPECT_FALSE(KillTimer(main, 8));
}

// A command that runs a loop of its own, the way a modal dialog does.
TEST_F(Messages, ModalLoopsNestAndInputReachesTheInnerWindow) {
    HWND main = Make("main");
    bool inner = false;
    On(main, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_KEYDOWN || w != 'A') return std::nullopt;
        HWND dialog = Make("dialog", WS_POPUP | WS_VISIBLE, main, RECT{0, 27, 240, 293});
        bool done = false;
        On(dialog, [&](HWND d, UINT dm, WPARAM dw, LPARAM) -> std::optional<LRESULT> {
            if (dm == WM_KEYDOWN && dw == 'B') {
                done = true;
                DestroyWindow(d);
            }
            return std::nullopt;
        });
        EnableWindow(main, FALSE);
        MSG msg;
        inner = true;
        // done is tested before the next fetch, so once B has closed the dialog, C is left for the
        // outer loop, which runs after main is enabled again.
        while (!done && GetMessageW(&msg, nullptr, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        inner = false;
        EnableWindow(main, TRUE);
        return 0;
    });
    device_.input().QueueKey('A');
    device_.input().QueueKey('B');
    device_.input().QueueKey('C');
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    // TranslateMessage posts the character for A to main before the key is dispatched, so the
    // dialog's loop delivers it to main. No character for B appears: its window is destroyed while
    // handling the key, and the posted message goes with it.
    EXPECT_THAT(Logged({"KEYDOWN", "CHAR"}), ElementsAre("main:KEYDOWN(65)", "main:CHAR(97)", "dialog:KEYDOWN(66)",
                                                         "main:KEYDOWN(67)", "main:CHAR(99)"));
    EXPECT_GE(device_.input().presentCount(), 1);
}

// A is the only key, so the input runs out while the nested loop is waiting. That loop must get 0,
// and so must the outer one once the handler has returned.
TEST_F(Messages, InputEndingInsideANestedLoopEndsBothLoops) {
    HWND main = Make("main");
    int innerEnds = 0;
    On(main, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_KEYDOWN || w != 'A') return std::nullopt;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
        ++innerEnds;
        return 0;
    });
    device_.input().QueueKey('A');
    MSG m;
    int outer = 0;
    // The bound of 1000 turns an outer loop that would not end into a failed check instead of a
    // test that hangs.
    while (GetMessageW(&m, nullptr, 0, 0) && outer < 1000) {
        ++outer;
        DispatchMessageW(&m);
    }
    EXPECT_EQ(innerEnds, 1);
    EXPECT_LT(outer, 1000);
}

TEST_F(Messages, TheScreenIsPresentedOnlyWhenItChanged) {
    Make("main");
    device_.input().QueueKey('X', 3);  // nobody draws for these
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    // The one present is for the window's first paint. The keys change nothing on the screen, so
    // handling them must not present it again.
    EXPECT_EQ(device_.input().presentCount(), 1);
}

}  // namespace
}  // namespace user_test
