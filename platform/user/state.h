// The window manager's state: windows, classes, the message queue, focus,
// menus, soft-key bars and the open popup menus. One object per device,
// dropped when the device shuts down.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/internal/windowing.h"
#include "platform/shell.h"
#include "platform/user.h"

namespace platform::user {

struct WindowClass {
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cbWndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

struct BarButton {
    int command = 0;
    std::u16string text;
    BYTE state = TBSTATE_ENABLED;
    BYTE style = TBSTYLE_BUTTON;
    HMENU popup = nullptr;
};

struct KeyOverride {
    WORD mask = 0;
    WORD value = 0;
};

struct BarData {
    std::vector<BarButton> buttons;
    HMENU menu = nullptr;  // the resource menu the popups come from; destroyed with the bar
    std::map<int, KeyOverride> overrides;
};

// A window's vertical scroll bar, as SetScrollInfo gives it.
struct ScrollRange {
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
};

struct Window {
    HWND handle = nullptr;
    WindowClass cls;
    WNDPROC proc = nullptr;
    std::u16string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;       // WS_CHILD windows
    HWND owner = nullptr;        // top-level windows
    std::vector<HWND> children;  // top of the order first, which is creation order
    RECT rect{};                 // in the parent's client area; top-level windows: screen pixels
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::map<int, LONG_PTR> extra;
    bool hasUpdate = false;
    RECT update{};  // client pixels
    bool erasePending = false;
    bool paintedThisDispatch = false;
    HBITMAP backing = nullptr;  // top-level windows draw here
    bool destroying = false;
    std::unique_ptr<BarData> bar;  // soft-key bars only
    ScrollRange vscroll;

    bool child() const { return (style & WS_CHILD) != 0; }
    int width() const { return rect.right - rect.left; }
    int height() const { return rect.bottom - rect.top; }
};

struct MenuEntry {
    UINT flags = 0;  // MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_SEPARATOR, MF_POPUP
    UINT id = 0;
    HMENU popup = nullptr;
    std::u16string text;
    bool radio = false;
};

struct MenuData {
    std::vector<MenuEntry> items;
};

// One level of the open popup menus.
struct OpenLevel {
    HMENU menu = nullptr;
    int selected = 0;
    RECT rect{};  // screen pixels
    int itemHeight = 0;
};

struct MenuTracking {
    HWND owner = nullptr;  // gets the command
    HWND bar = nullptr;
    bool leftKey = false;
    std::vector<OpenLevel> levels;
};

struct QueuedMessage {
    MSG msg{};
    char16_t ch = 0;  // the character a key-down from the backend types
};

// Windows count up from the bottom of the handle space; proxies of another
// copy's windows, menus and accelerator tables have ranges of their own,
// starting at 1, 2 and 3 shifted by this.
constexpr int kHandleRangeShift = sizeof(void*) == 8 ? 40 : 28;

struct State {
    std::map<HWND, std::unique_ptr<Window>> windows;
    uintptr_t nextWindow = 1;
    std::vector<WindowClass> classes;
    ATOM nextAtom = 0xC000;
    std::vector<HWND> zorder;  // visible-or-not top-level windows (not bars), bottom first
    HWND desktop = nullptr;
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;

    std::deque<QueuedMessage> queue;
    bool quitPending = false;
    int quitCode = 0;
    bool inputEnded = false;
    HWND closedAtEnd = nullptr;  // the window in front that the end of input asked to close
    bool exitAtEnd = false;      // the end of input has asked the program to exit
    MSG lastKey{};
    DWORD lastMessageTime = 0;  // GetMessageTime
    char16_t lastKeyChar = 0;
    bool lastKeyValid = false;
    std::array<BYTE, 256> keys{};  // 0x80 down, 0x01 toggled

    struct Timer {
        HWND window;
        UINT_PTR id;
        UINT elapse;
        DWORD due;  // on the input clock
    };
    std::vector<Timer> timers;

    std::map<HMENU, MenuData> menus;
    uintptr_t nextMenu = 1;
    std::map<HACCEL, std::vector<ACCEL>> accelerators;
    uintptr_t nextAccel = 1;
    std::optional<MenuTracking> tracking;

    std::map<HDC, HWND> dcs;  // contexts handed out by GetDC and BeginPaint
    HBITMAP screen = nullptr;
    HBITMAP desktopBits = nullptr;
    // The title strip and the soft-key bar as last drawn, with what they
    // show; drawn again only when that changes.
    struct DrawnBand {
        HBITMAP bitmap = nullptr;
        std::u16string left;
        std::u16string right;
    };
    DrawnBand titleStrip;
    DrawnBand softKeyBar;
    HFONT titleFont = nullptr;
    HFONT menuFont = nullptr;
    bool dirty = true;
    DWORD lastPresent = 0;  // GetTickCount of the last Present
    HCURSOR cursor = nullptr;
    int cursorCount = -1;  // shown while >= 0; a phone has no pointer to show

    RemoteWindows remote;
    std::map<std::u16string, HWND> proxies;  // windows of a running copy, by class
    std::map<HWND, std::u16string> proxyClass;
    uintptr_t nextProxy = 1;

    bool stylusDown = false;
    bool stylusOnBar = false;
    bool stylusOnMenu = false;
    bool stylusOnScrollBar = false;
};

State& S();

// Handle helpers. Handles are never reused while the device lives, so a
// stale handle stays invalid.
Window* Find(HWND window);
bool IsProxy(HWND window);
HWND TopLevelOf(HWND window);
bool IsTopLevelChild(const Window& w);

// Geometry: where a window's client area sits in its top-level window's
// backing bitmap, and the part of it that its ancestors leave visible.
POINT OriginInTopLevel(const Window& w);
RECT VisibleInTopLevel(const Window& w);
POINT ScreenOrigin(const Window& w);
bool VisibleChain(const Window& w);

// The vertical scroll bar takes a strip at the window's right edge, outside
// its client area, while its range is larger than its page (scrollbars.cpp).
bool ScrollBarShown(const Window& w);
int ClientWidth(const Window& w);
void DrawScrollBar(const Window& w);
// Whether a point of the window (relative to its top-left corner) lies on
// its bar; `code` is then SB_PAGEUP or SB_PAGEDOWN, or -1 on the thumb.
bool ScrollBarHit(const Window& w, POINT point, int* code);

void MarkDirty();
void InvalidateTree(Window& w, const RECT& clientRect, bool erase);
void AllocateBacking(Window& w);
void ReleaseWindowDCs(HWND window);

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The input clock (Device::InputClockMs), which stamps every message.
DWORD MessageClock();
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, char16_t ch = 0, DWORD time = MessageClock());
void RemoveQueued(HWND window);
// Posts WM_TIMER for the first timer that is due; false when none is
// (timers.cpp). The milliseconds until the next one is due, -1 for none.
bool PostDueTimer();
int MsToNextTimer();
// One step of ending once the input has ended (input.cpp).
void ContinueEnding();

// Activation and focus (focus.cpp).
void Activate(HWND window);
void OnWindowGone(HWND window);
void RaiseTopLevel(HWND window);

// Soft-key bars and popup menus (softkeys.cpp, menu_popup.cpp).
HWND BarOf(HWND owner);
HWND ShownBar();  // the bar of the active window
void PressSoftKey(int index);
void DestroyBarData(Window& bar);
void OpenPopup(HWND owner, HWND bar, HMENU menu, bool leftKey);
void CloseMenus();
bool MenuKeyDown(int key);
void MenuTap(int x, int y);
void DrawMenus(HDC screenDC);
HMENU NewMenuHandle();
void DestroyMenuTree(HMENU menu);

// Composition (compose.cpp).
HFONT TitleFont();
HFONT MenuFont();
HBITMAP NewScreenBitmap(int width, int height);

}  // namespace platform::user
