// Window timers on the input clock: each posts WM_TIMER when it is due and
// the queue has run dry, as the phone's timers come after every other
// message. A timer of a window that is gone is dropped when it falls due.
#include <algorithm>

#include "user/state.h"

using namespace platform;
using namespace platform::user;

namespace {

// Due times wrap with the 32-bit clock; a timer is due once the clock has
// passed its time by less than half the clock's range.
bool IsDue(DWORD due, DWORD now) { return static_cast<int32_t>(now - due) >= 0; }

}  // namespace

namespace platform::user {

bool PostDueTimer() {
    State& st = S();
    const DWORD now = MessageClock();
    for (auto it = st.timers.begin(); it != st.timers.end(); ++it) {
        if (!IsDue(it->due, now)) continue;
        if (!Find(it->window)) {
            st.timers.erase(it);
            return PostDueTimer();
        }
        // A machine that fell behind gets one message, not the ones it missed.
        it->due = now + it->elapse;
        Post(it->window, WM_TIMER, it->id, 0, 0, now);
        return true;
    }
    return false;
}

int MsToNextTimer() {
    const State& st = S();
    if (st.timers.empty()) return -1;
    const DWORD now = MessageClock();
    int soonest = -1;
    for (const State::Timer& t : st.timers) {
        const int in = IsDue(t.due, now) ? 0 : static_cast<int>(t.due - now);
        soonest = soonest < 0 ? in : std::min(soonest, in);
    }
    return soonest;
}

}  // namespace platform::user

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (proc || !Find(window)) {
        SetLastError(proc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    State& st = S();
    KillTimer(window, id);
    st.timers.push_back({window, id, elapse, MessageClock() + elapse});
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    State& st = S();
    const size_t removed =
        std::erase_if(st.timers, [&](const State::Timer& t) { return t.window == window && t.id == id; });
    // A WM_TIMER already posted goes with it.
    std::erase_if(st.queue, [&](const QueuedMessage& q) {
        return q.msg.hwnd == window && q.msg.message == WM_TIMER && q.msg.wParam == id;
    });
    return removed ? TRUE : FALSE;
}
