// The message queue and loop, sending and posting, and the default window
// procedure.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/internal/windowing.h"
#include "user/state.h"

using namespace platform;
using namespace platform::user;

namespace {

bool Matches(const MSG& m, HWND filter, UINT min, UINT max) {
    if (min != 0 || max != 0) {
        if (m.message < min || m.message > max) return false;
    }
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(-1)) return m.hwnd == nullptr;
    for (HWND h = m.hwnd; h;) {
        if (h == filter) return true;
        Window* w = Find(h);
        if (!w || !w->child()) return false;
        h = w->parent;
    }
    return false;
}

bool InFilterTree(HWND window, HWND filter) {
    if (!filter) return true;
    for (HWND h = window; h;) {
        if (h == filter) return true;
        Window* w = Find(h);
        if (!w || !w->child()) return false;
        h = w->parent;
    }
    return false;
}

// Parents before their children, the top window first.
HWND FindPaintTarget(HWND window, HWND filter) {
    Window* w = Find(window);
    if (!w || !(w->style & WS_VISIBLE) || w->destroying) return nullptr;
    if (w->hasUpdate && InFilterTree(window, filter)) return window;
    for (HWND c : w->children)
        if (HWND t = FindPaintTarget(c, filter)) return t;
    return nullptr;
}

HWND NextPaint(HWND filter) {
    State& st = S();
    std::vector<HWND> order(st.zorder.rbegin(), st.zorder.rend());
    for (HWND h : order)
        if (HWND t = FindPaintTarget(h, filter)) return t;
    return nullptr;
}

// The queue is empty and nothing needs painting: the device's idle work,
// then show the screen and wait for input (or until the idle work is due).
// Once the input has ended, each wait takes the ending a step on, until
// every loop that still waits gets WM_QUIT.
void WaitForInput() {
    State& st = S();
    if (st.inputEnded) {
        ContinueEnding();
        return;
    }
    Backend* backend = Device::Exists() ? Device::Get().backend() : nullptr;
    if (!backend) {
        DeliverInput(InputEvent{});  // no backend: no input at all
        return;
    }
    const int wake = Device::Get().RunIdleTask();
    if (wake == 0) return;
    if (st.dirty) {
        backend->Present(ComposeScreen());
        st.lastPresent = GetTickCount();
    }
    if (PostDueTimer()) return;
    InputEvent event;
    const int timer = MsToNextTimer();
    if (backend->NextEvent(event, wake < 0 ? timer : timer < 0 ? wake : std::min(wake, timer))) DeliverInput(event);
}

// A long run of posted work (thumbnails made one at a time, say) never lets
// the queue run dry; the screen still shows its progress a few times a
// second instead of only at the end.
constexpr DWORD kBusyFrameMs = 100;

void PresentWhileBusy() {
    State& st = S();
    if (!st.dirty || GetTickCount() - st.lastPresent < kBusyFrameMs) return;
    Backend* backend = Device::Exists() ? Device::Get().backend() : nullptr;
    if (!backend) return;
    backend->Present(ComposeScreen());
    st.lastPresent = GetTickCount();
}

DWORD Now() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

}  // namespace

namespace platform::user {

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    if (!w || !w->proc) return 0;
    return w->proc(window, message, wParam, lParam);
}

DWORD MessageClock() { return Device::Exists() ? Device::Get().InputClockMs() : Now(); }

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, char16_t ch, DWORD time) {
    QueuedMessage q;
    q.msg = MSG{window, message, wParam, lParam, time, POINT{0, 0}};
    q.ch = ch;
    S().queue.push_back(q);
}

void RemoveQueued(HWND window) {
    std::erase_if(S().queue, [window](const QueuedMessage& q) { return q.msg.hwnd == window; });
}

void RunUntilIdle() {
    MSG m;
    // A window that invalidates itself while painting would keep this busy
    // for ever; the bound keeps a script moving.
    for (int guard = 0; guard < 100000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

}  // namespace platform::user

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    if (!msg) return FALSE;
    State& st = S();
    for (auto it = st.queue.begin(); it != st.queue.end(); ++it) {
        if (!Matches(it->msg, window, filterMin, filterMax)) continue;
        *msg = it->msg;
        if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
            st.lastKey = *msg;
            st.lastKeyChar = it->ch;
            st.lastKeyValid = true;
        }
        if (remove & PM_REMOVE) {
            st.lastMessageTime = msg->time;
            st.queue.erase(it);
        }
        return TRUE;
    }
    if (st.quitPending) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(st.quitCode), 0, Now(), POINT{0, 0}};
        if (remove & PM_REMOVE) st.quitPending = false;
        return TRUE;
    }
    if ((filterMin == 0 && filterMax == 0) || (filterMin <= WM_PAINT && WM_PAINT <= filterMax)) {
        if (HWND target = NextPaint(window == reinterpret_cast<HWND>(-1) ? nullptr : window)) {
            *msg = MSG{target, WM_PAINT, 0, 0, Now(), POINT{0, 0}};
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    if (window && window != reinterpret_cast<HWND>(-1) && !Find(window)) {
        SetLastError(1400);
        return -1;
    }
    for (;;) {
        if (PeekMessageW(msg, window, filterMin, filterMax, PM_REMOVE)) {
            PresentWhileBusy();
            return msg->message == WM_QUIT ? 0 : 1;
        }
        WaitForInput();
    }
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    State& st = S();
    if (!st.lastKeyValid || st.lastKey.hwnd != msg->hwnd || st.lastKey.wParam != msg->wParam ||
        st.lastKey.lParam != msg->lParam || st.lastKey.time != msg->time || st.lastKeyChar == 0)
        return FALSE;
    st.lastKeyValid = false;
    // The character comes next, before anything queued after the key.
    QueuedMessage q;
    q.msg = MSG{msg->hwnd, WM_CHAR, st.lastKeyChar, msg->lParam, msg->time, msg->pt};
    st.queue.push_front(q);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    Window* w = Find(msg->hwnd);
    if (!w) return 0;
    if (msg->message != WM_PAINT) return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    w->paintedThisDispatch = false;
    LRESULT r = Send(msg->hwnd, WM_PAINT, msg->wParam, msg->lParam);
    // A procedure that answers WM_PAINT without BeginPaint would be asked
    // again and again; its window counts as painted.
    if ((w = Find(msg->hwnd)) && !w->paintedThisDispatch) w->hasUpdate = w->erasePending = false;
    return r;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    State& st = S();
    if (auto proxy = st.proxyClass.find(window); proxy != st.proxyClass.end()) {
        std::u16string text;
        if (lParam) text = reinterpret_cast<LPCWSTR>(lParam);
        auto result = st.remote.sendText ? st.remote.sendText(proxy->second, message, wParam, text) : std::nullopt;
        return result ? *result : 0;
    }
    if (!Find(window)) {
        SetLastError(1400);
        return 0;
    }
    return Send(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !Find(window)) {
        SetLastError(1400);
        return FALSE;
    }
    Post(window, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    State& st = S();
    st.quitPending = true;
    st.quitCode = exitCode;
}

DWORD GetTickCount() { return Now(); }

LONG GetMessageTime() { return static_cast<LONG>(S().lastMessageTime); }

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    if (!w) return 0;
    switch (message) {
        case WM_CLOSE: DestroyWindow(window); return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (BeginPaint(window, &ps)) EndPaint(window, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            HBRUSH brush = w->cls.background;
            if (!brush) return 0;
            auto value = reinterpret_cast<uintptr_t>(brush);
            if (value > 0 && value <= 32) brush = GetSysColorBrush(static_cast<int>(value) - 1);
            RECT r{0, 0, ClientWidth(*w), w->height()};
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
            return 1;
        }
        case WM_SETTEXT:
            w->title = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
            MarkDirty();
            return TRUE;
        case WM_GETTEXT: {
            auto* out = reinterpret_cast<LPWSTR>(lParam);
            int max = static_cast<int>(wParam);
            if (!out || max <= 0) return 0;
            int n = std::min<int>(static_cast<int>(w->title.size()), max - 1);
            std::copy_n(w->title.data(), n, out);
            out[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->title.size());
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_DISABLED)) SetFocus(window);
            return 0;
        default: return 0;
    }
}
