// Activation, focus, capture and the key state.
#include <algorithm>

#include "user/state.h"

using namespace platform;
using namespace platform::user;

namespace {

// Moves activation, focus and capture between windows and reports the key state, with the current
// holders kept in the shared state. Activation raises a window with the windows it owns, and
// focusing a window first activates its top-level window. The messages sent on the way run
// handlers that may destroy windows or move the focus, so handles are looked up again before they
// are used further. Membership is tested by climbing parents through child windows; ownership does
// not count.
bool Within(HWND window, HWND ancestor) {
    for (HWND h = window; h;) {
        if (h == ancestor) return true;
        Window* w = Find(h);
        if (!w || !w->child()) return false;
        h = w->parent;
    }
    return false;
}

// Moves owned windows above their owner, then does the same for what they own. Raising A in [D, A,
// B], where A owns D, gives [D, B, A] and then [B, A, D]. The owned handles are gathered first
// because the moves change the vector being searched.
void RaiseOwned(HWND owner, std::vector<HWND>& order) {
    std::vector<HWND> owned;
    for (HWND h : order) {
        Window* w = Find(h);
        if (w && w->owner == owner) owned.push_back(h);
    }
    for (HWND h : owned) {
        std::erase(order, h);
        order.push_back(h);
        RaiseOwned(h, order);
    }
}

// Prefers a visible owner that is not being destroyed, so closing a dialog returns to its owner;
// otherwise takes the topmost other visible window, or null.
HWND NextToActivate(HWND leaving) {
    State& st = S();
    Window* w = Find(leaving);
    if (w && w->owner) {
        Window* owner = Find(w->owner);
        if (owner && !owner->destroying && (owner->style & WS_VISIBLE)) return owner->handle;
    }
    for (auto it = st.zorder.rbegin(); it != st.zorder.rend(); ++it) {
        Window* c = Find(*it);
        if (c && *it != leaving && !c->destroying && (c->style & WS_VISIBLE)) return *it;
    }
    return nullptr;
}

}  // namespace

namespace platform::user {

void RaiseTopLevel(HWND window) {
    State& st = S();
    if (std::find(st.zorder.begin(), st.zorder.end(), window) == st.zorder.end()) return;
    std::erase(st.zorder, window);
    st.zorder.push_back(window);
    RaiseOwned(window, st.zorder);
    MarkDirty();
}

void Activate(HWND window) {
    State& st = S();
    Window* w = Find(window);
    if (!w || w->child() || w->bar || w->destroying) return;
    RaiseTopLevel(window);
    // An active window is still raised, but gets no second activation message.
    if (st.active == window) return;
    HWND old = st.active;
    if (Find(old)) Send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    // The old window's handler may have destroyed the new one.
    if (!Find(window)) return;
    st.active = window;
    MarkDirty();
    // Focus may not stay in a window outside the one now active.
    if (st.focus && !Within(st.focus, window)) SetFocus(nullptr);
    Send(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(Find(old) ? old : nullptr));
}

// The window is going away or being hidden: it loses capture, focus and
// activation, and the next window is activated.
void OnWindowGone(HWND window) {
    State& st = S();
    if (st.capture && Within(st.capture, window)) ReleaseCapture();
    if (st.focus && Within(st.focus, window)) SetFocus(nullptr);
    if (st.active == window) {
        // Chosen before the message so that it can be named there; Activate looks it up again in
        // case the handler destroyed it.
        HWND next = NextToActivate(window);
        Send(window, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(next));
        // Cleared before the next activation, so the leaving window is not sent a second
        // WA_INACTIVE.
        st.active = nullptr;
        MarkDirty();
        if (next) Activate(next);
    }
}

}  // namespace platform::user

HWND SetFocus(HWND window) {
    State& st = S();
    HWND old = st.focus;
    if (!window) {
        // Cleared before the message, so a handler asking for the focus already sees none.
        st.focus = nullptr;
        if (Find(old)) Send(old, WM_KILLFOCUS, 0, 0);
        return old;
    }
    Window* w = Find(window);
    if (!w || w->destroying) {
        SetLastError(1400);
        return nullptr;
    }
    HWND top = TopLevelOf(window);
    if (top != st.active) Activate(top);
    if (!Find(window)) return nullptr;
    // Read again because activation may have moved the focus.
    old = st.focus;
    if (old == window) return old;
    if (Find(old)) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The handler that lost the focus may have destroyed the target.
    if (!Find(window)) return nullptr;
    st.focus = window;
    Send(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(Find(old) ? old : nullptr), 0);
    return old;
}

HWND GetFocus() { return S().focus; }

HWND GetActiveWindow() { return S().active; }

HWND SetActiveWindow(HWND window) {
    HWND old = S().active;
    Window* w = Find(window);
    if (!w || w->child()) return nullptr;
    Activate(window);
    return old;
}

BOOL SetForegroundWindow(HWND window) {
    // The handle with its lowest bit set asks for the window together with its
    // owned windows, which activation brings forward anyway.
    HWND h = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) & ~uintptr_t(1));
    State& st = S();
    // A proxy handle stands for a window reached through the remote hook, so it is not looked up
    // among the local windows.
    if (auto proxy = st.proxyClass.find(h); proxy != st.proxyClass.end())
        return st.remote.activate && st.remote.activate(proxy->second) ? TRUE : FALSE;
    Window* w = Find(h);
    if (!w) return FALSE;
    Activate(TopLevelOf(h));
    return TRUE;
}

HWND GetForegroundWindow() { return S().active; }

HWND SetCapture(HWND window) {
    State& st = S();
    HWND old = st.capture;
    if (!Find(window)) return old;
    // The new holder is stored before the old one is told, so its handler sees the change.
    st.capture = window;
    if (Find(old) && old != window) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

BOOL ReleaseCapture() {
    State& st = S();
    HWND old = st.capture;
    st.capture = nullptr;
    if (Find(old)) Send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return S().capture; }

SHORT GetKeyState(int key) {
    if (key < 0 || key > 255) return 0;
    BYTE state = S().keys[static_cast<size_t>(key)];
    // Moves the pressed bit to the sign, so callers can test for a value below zero: state 0x81
    // becomes 0x8001, which is -32767. The low bit is passed through unchanged.
    int value = (state & 0x80 ? 0x8000 : 0) | (state & 0x01);
    return static_cast<SHORT>(static_cast<int16_t>(static_cast<uint16_t>(value)));
}

SHORT GetAsyncKeyState(int key) { return GetKeyState(key); }
