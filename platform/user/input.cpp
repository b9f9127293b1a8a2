// Turns backend events into messages: keys to the open menu, the soft keys,
// the Back-key override or the focused window; the stylus to the open menu,
// the soft-key labels or the window under it (or the capture window).
#include <algorithm>
#include <filesystem>

#include "platform/internal/screen_layout.h"
#include "platform/internal/windowing.h"
#include "user/state.h"

using namespace platform;
using namespace platform::user;

namespace {

void SetDown(BYTE& state, bool down) {
    if (down && !(state & 0x80)) state ^= 0x01;
    state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
}

bool Accepts(HWND window) {
    Window* w = Find(window);
    if (!w || (w->style & WS_DISABLED)) return false;
    Window* top = Find(TopLevelOf(window));
    return top && !(top->style & WS_DISABLED);
}

HWND KeyTarget() {
    State& st = S();
    if (Find(st.focus)) return st.focus;
    return Find(st.active) ? st.active : nullptr;
}

// True when the shown bar takes the key over (reporting it or not).
bool OverriddenKey(int key, bool down) {
    HWND barHandle = ShownBar();
    Window* bar = Find(barHandle);
    if (!bar || !bar->bar) return false;
    auto it = bar->bar->overrides.find(key);
    if (it == bar->bar->overrides.end()) return false;
    const WORD flags = it->second.value & it->second.mask;
    if (flags & SHMBOF_NOTIFY) {
        if (down) Post(bar->owner, WM_HOTKEY, static_cast<WPARAM>(key), MAKELPARAM(0, key));
        return true;
    }
    return (flags & SHMBOF_NODEFAULT) != 0;
}

void Key(const InputEvent& event) {
    State& st = S();
    const bool down = event.kind == InputEvent::Kind::KeyDown;
    SetDown(st.keys[VK_CONTROL], event.ctrl);
    SetDown(st.keys[VK_SHIFT], event.shift);
    const int key = event.key & 0xFF;
    if (key == 0) {
        if (!down || !event.ch) return;
        if (st.tracking) return;
        if (HWND target = KeyTarget(); target && Accepts(target)) Post(target, WM_CHAR, event.ch, 1, 0, event.time);
        return;
    }
    SetDown(st.keys[static_cast<size_t>(key)], down);
    if (st.tracking) {
        if (down) MenuKeyDown(key);
        return;
    }
    if (key == VK_F1 || key == VK_F2) {
        if (down && !event.repeat) PressSoftKey(key == VK_F1 ? 0 : 1);
        return;
    }
    if (OverriddenKey(key, down)) return;
    HWND target = KeyTarget();
    if (!target || !Accepts(target)) return;
    const LPARAM source = event.keypad ? kKeypadKeyBit : 0;
    if (down) {
        LPARAM lp = 1 | (event.repeat ? (LPARAM(1) << 30) : 0) | source;
        Post(target, WM_KEYDOWN, static_cast<WPARAM>(key), lp, event.ch, event.time);
    } else {
        Post(target, WM_KEYUP, static_cast<WPARAM>(key), 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31) | source, 0,
             event.time);
    }
}

void Stylus(const InputEvent& event) {
    State& st = S();
    const int screenH = screen::Height(), screenW = screen::Width(), barH = screen::SoftKeyBarHeight();
    UINT message = WM_MOUSEMOVE;
    switch (event.kind) {
        case InputEvent::Kind::StylusDown: {
            st.stylusDown = true;
            SetDown(st.keys[VK_LBUTTON], true);
            st.stylusOnMenu = st.stylusOnBar = st.stylusOnScrollBar = false;
            if (st.tracking) {
                st.stylusOnMenu = true;
                MenuTap(event.x, event.y);
                return;
            }
            if (event.y >= screenH - barH && event.y < screenH && ShownBar()) {
                st.stylusOnBar = true;
                int index = event.x < screenW / 2 ? 0 : 1;
                if (!CurrentScreenFacts().softKey1.empty() && index == 0) PressSoftKey(0);
                if (!CurrentScreenFacts().softKey2.empty() && index == 1) PressSoftKey(1);
                return;
            }
            message = WM_LBUTTONDOWN;
            break;
        }
        case InputEvent::Kind::StylusMove:
            if (st.stylusOnBar || st.stylusOnMenu || st.stylusOnScrollBar) return;
            message = WM_MOUSEMOVE;
            break;
        case InputEvent::Kind::StylusUp:
            st.stylusDown = false;
            SetDown(st.keys[VK_LBUTTON], false);
            if (st.stylusOnBar || st.stylusOnMenu || st.stylusOnScrollBar) {
                st.stylusOnBar = st.stylusOnMenu = st.stylusOnScrollBar = false;
                return;
            }
            message = WM_LBUTTONUP;
            break;
        default: return;
    }
    HWND target = Find(st.capture) ? st.capture : WindowFromPoint(POINT{event.x, event.y});
    if (!target || target == st.desktop || !Accepts(target)) return;
    if (message == WM_LBUTTONDOWN) {
        Activate(TopLevelOf(target));
        Window* w = Find(target);
        if (!w) return;
        const POINT origin = ScreenOrigin(*w);
        int code = 0;
        if (ScrollBarHit(*w, POINT{event.x - origin.x, event.y - origin.y}, &code)) {
            // The bar keeps the rest of this press.
            st.stylusOnScrollBar = true;
            if (code >= 0) Post(target, WM_VSCROLL, static_cast<WPARAM>(code), 0);
            return;
        }
    }
    POINT p{event.x, event.y};
    ScreenToClient(target, &p);
    WPARAM buttons = (message != WM_LBUTTONUP && st.stylusDown) ? MK_LBUTTON : 0;
    Post(target, message, buttons, MAKELPARAM(p.x, p.y));
}

bool CoversAnotherWindow(HWND window) {
    const std::vector<HWND>& order = S().zorder;
    auto self = std::find(order.begin(), order.end(), window);
    return self != order.end() && std::any_of(order.begin(), self, [](HWND h) {
               const Window* w = Find(h);
               return w && (w->style & WS_VISIBLE) && !w->destroying;
           });
}

}  // namespace

namespace platform::user {

void DeliverInput(const InputEvent& input) {
    State& st = S();
    // One reading of the clock for the recorder and the messages, so both
    // see the same pause between two presses.
    InputEvent event = input;
    event.time = MessageClock();
    // A host path handed over is taken against the current folder here,
    // once, so the program and a recording both hold the file it names.
    if (event.kind == InputEvent::Kind::Open && !event.path.starts_with('\\') &&
        !std::filesystem::path(event.path).is_absolute()) {
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(event.path, ec);
        if (!ec) event.path = absolute.string();
    }
    if (Device::Exists() && event.kind != InputEvent::Kind::End) Device::Get().TapInput(event);
    switch (event.kind) {
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::KeyUp: Key(event); break;
        case InputEvent::Kind::StylusDown:
        case InputEvent::Kind::StylusMove:
        case InputEvent::Kind::StylusUp: Stylus(event); break;
        case InputEvent::Kind::Open:
            // Only the program knows what a handed-over path means; a path it
            // cannot open changes nothing, as with a second start.
            if (Device::Exists() && Device::Get().automationHandler())
                (void)Device::Get().automationHandler()("open", event.path);
            break;
        case InputEvent::Kind::End:
            if (st.inputEnded) break;
            st.inputEnded = true;
            ContinueEnding();
            break;
    }
}

// The input has ended (the desktop window was closed, or the script ran
// out), and the program waits again. The window in front, while another
// window lies under it (a dialog, a message box), is asked to close, which
// ends a dialog as its Cancel does; one that stays is taken away. Once the
// program's own window is in front, it exits as Exit does. A dialog that ran
// on would otherwise end with its owner gone, after the settings were saved.
void ContinueEnding() {
    State& st = S();
    if (st.tracking) CloseMenus();
    const Window* front = Find(st.active);
    if (front && !front->destroying && (front->style & WS_VISIBLE) && CoversAnotherWindow(st.active)) {
        const HWND window = st.active;
        if (st.closedAtEnd == window) {
            DestroyWindow(window);
            Post(nullptr, WM_NULL, 0, 0);  // the dialog's loop sees it gone
        } else {
            st.closedAtEnd = window;
            Send(window, WM_CLOSE, 0, 0);
        }
        return;
    }
    if (st.exitAtEnd) {
        PostQuitMessage(0);
        return;
    }
    st.exitAtEnd = true;
    if (Device::Exists() && Device::Get().automationHandler()) {
        Device::Get().automationHandler()("quit", "");
    } else {
        PostQuitMessage(0);
    }
}

}  // namespace platform::user
