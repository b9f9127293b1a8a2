// Window classes and windows: creation, destruction, the tree, positions,
// texts and window longs.
#include <algorithm>

#include "platform/internal/screen_layout.h"
#include "platform/internal/windowing.h"
#include "user/state.h"

// Creates, finds, changes and destroys windows, all held in the one State object that S() returns,
// where a map from handle to Window owns each of them. Callers hold only handles, and functions
// here turn a handle into a pointer with Find or Valid. Send runs a window's own procedure, which
// may destroy windows, so code that still needs a window after a Send looks it up again. Top-level
// windows are ordered in zorder, bottom first, while a parent lists its children top first, so
// walks over the two run in opposite directions. A change of place or visibility also invalidates
// the areas it uncovers and marks the screen dirty.
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_INVALID_INDEX 1413L

using namespace platform::user;

namespace {

// Folds only the letters A to Z; any other character, accented letters included, must match
// exactly.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::u16string_view View(LPCWSTR text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// A name is either a string or an atom packed into the pointer, so IS_INTRESOURCE has to be tested
// before the pointer is read as text. The result points into the classes vector, so it must not be
// kept across a registration or removal, which can move the elements.
WindowClass* FindClass(LPCWSTR name) {
    if (!name) return nullptr;
    for (WindowClass& c : S().classes) {
        if (IS_INTRESOURCE(name) ? c.atom == ATOM(reinterpret_cast<uintptr_t>(name)) : SameName(c.name, name))
            return &c;
    }
    return nullptr;
}

// Find plus the last error. Queries that should leave the last error alone, such as IsWindow and
// IsWindowVisible, call Find directly.
Window* Valid(HWND window) {
    Window* w = Find(window);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

LRESULT DesktopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// The desktop is a window of its own, so handles to it behave like any other.
HWND EnsureDesktop() {
    // Creates the desktop on first use and returns the same handle afterwards. It goes into the
    // windows map but not into zorder, so walks over the top-level windows do not meet it.
    State& st = S();
    if (st.desktop) return st.desktop;
    auto w = std::make_unique<Window>();
    // The counter starts at 1 and goes up by one, so handles run 8, 16, 24 and so on, and none of
    // them is null.
    w->handle = reinterpret_cast<HWND>(st.nextWindow++ * 8);
    w->cls.name = u"#32769";
    w->proc = DesktopProc;
    w->style = WS_VISIBLE;
    w->rect = RECT{0, 0, platform::screen::Width(), platform::screen::Height()};
    st.desktop = w->handle;
    st.windows[w->handle] = std::move(w);
    return st.desktop;
}

void SendSize(Window& w) {
    HWND h = w.handle;
    Send(h, WM_SIZE, 0, MAKELPARAM(w.width(), w.height()));
    // The WM_SIZE handler may destroy or move the window, so it is looked up again and WM_MOVE
    // carries the position it has by then.
    if (Window* again = Find(h)) Send(h, WM_MOVE, 0, MAKELPARAM(again->rect.left, again->rect.top));
}

// Invalidates what a window covered in its parent, or in the top-level
// windows below it: they draw again what was hidden, as they would on a
// screen that keeps no pixels of covered windows (a picture that changed
// while a dialog covered it shows at once).
void ExposeArea(Window& w) {
    if (w.child()) {
        if (Window* parent = Find(w.parent)) InvalidateTree(*parent, w.rect, true);
    } else {
        const std::vector<HWND>& order = S().zorder;
        auto self = std::find(order.begin(), order.end(), w.handle);
        // Walks from the window down to the bottom of the order. With zorder {A, B, C} and B
        // uncovered, the loop starts at B, steps to A and stops; C lies above and is not touched.
        // A window that is not in zorder starts at begin(), so the loop does not run.
        for (auto it = self == order.end() ? order.begin() : self; it != order.begin();) {
            Window* below = Find(*--it);
            if (!below || !(below->style & WS_VISIBLE)) continue;
            // Shifts the area from screen pixels to the lower window's own: a left edge at 50 over
            // a window whose left is 20 becomes 30.
            RECT r{w.rect.left - below->rect.left, w.rect.top - below->rect.top, w.rect.right - below->rect.left,
                   w.rect.bottom - below->rect.top};
            InvalidateTree(*below, r, true);
        }
    }
    MarkDirty();
}

// Declared ahead because destruction is recursive: the two helpers below call it for each window
// they find, and it calls them.
void DestroyOne(HWND window);

void DestroyOwned(HWND owner) {
    // Handles are gathered first because DestroyOne erases from the map this loop walks. One that
    // disappears before its turn is harmless, since DestroyOne returns at once for an unknown
    // handle.
    std::vector<HWND> owned;
    for (auto& [h, w] : S().windows)
        if (!w->child() && w->owner == owner && !w->destroying) owned.push_back(h);
    for (HWND h : owned) DestroyOne(h);
}

void DestroyChildrenOf(HWND window) {
    Window* w = Find(window);
    if (!w) return;
    // A copy, because each DestroyOne removes its handle from the parent's own list.
    std::vector<HWND> children = w->children;
    for (HWND c : children) DestroyOne(c);
}

// Takes a window down in a fixed order: owned windows, exposure of what lay beneath, focus,
// WM_DESTROY, children, then the resources and the map entry. The window gets WM_DESTROY before
// its children do, so its handler can still reach them.
void DestroyOne(HWND window) {
    Window* w = Find(window);
    if (!w || w->destroying) return;
    // Set before any message goes out, so a handler that destroys the same window again does not
    // start a second pass.
    w->destroying = true;
    DestroyOwned(window);
    if (!(w = Find(window))) return;
    // Has to come while the window is still in zorder and in its parent, since ExposeArea uses its
    // place there to find what it covered.
    if (VisibleChain(*w)) ExposeArea(*w);
    OnWindowGone(window);
    Send(window, WM_DESTROY, 0, 0);
    DestroyChildrenOf(window);
    // The messages sent above may have changed the map, so the pointer is fetched afresh before
    // the cleanup reads it.
    w = Find(window);
    if (!w) return;
    State& st = S();
    if (st.tracking && (st.tracking->owner == window || st.tracking->bar == window)) CloseMenus();
    ReleaseWindowDCs(window);
    if (w->backing) DeleteObject(w->backing);
    if (w->bar) DestroyBarData(*w);
    if (Window* parent = Find(w->parent)) std::erase(parent->children, window);
    std::erase(st.zorder, window);
    // Drops messages still waiting for the window, so that none is left for a handle that no
    // longer exists.
    RemoveQueued(window);
    // Frees the Window itself; w dangles from here on, so everything that reads it has to stay
    // above.
    st.windows.erase(window);
    MarkDirty();
}

// Extra window values are kept by index, so any non-negative index is safe.
bool ValidIndex(const Window&, int index) { return index >= 0; }

}  // namespace

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Names are unique across the whole State whatever the instance, and without regard to case:
    // after "Main", registering "MAIN" fails.
    if (FindClass(windowClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    State& st = S();
    WindowClass c;
    c.name = IS_INTRESOURCE(windowClass->lpszClassName) ? std::u16string() : std::u16string(windowClass->lpszClassName);
    c.atom = st.nextAtom++;
    c.style = windowClass->style;
    c.proc = windowClass->lpfnWndProc;
    c.cbWndExtra = windowClass->cbWndExtra;
    c.instance = windowClass->hInstance;
    c.icon = windowClass->hIcon;
    c.cursor = windowClass->hCursor;
    c.background = windowClass->hbrBackground;
    st.classes.push_back(c);
    return c.atom;
}

// Windows of the class live on, because each holds its own copy of the WindowClass. The instance
// is ignored.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    WindowClass* c = FindClass(className);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    auto& classes = S().classes;
    // FindClass returns a pointer into this vector, so subtracting data() gives the index to
    // erase.
    classes.erase(classes.begin() + (c - classes.data()));
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, WNDCLASSW* out) {
    WindowClass* c = FindClass(className);
    if (!c || !out) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    *out = WNDCLASSW{};
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbWndExtra = c->cbWndExtra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    // Hands back the caller's own pointer rather than the stored name, so the result does not
    // depend on how long the class stays registered.
    out->lpszClassName = className;
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
    WindowClass* cls = FindClass(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    State& st = S();
    EnsureDesktop();
    // The desktop as parent counts as no parent: a top-level window then has no owner, and a
    // WS_CHILD window is refused below.
    if (parent == st.desktop) parent = nullptr;
    const bool child = (style & WS_CHILD) != 0;
    if (child && !Find(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (parent && !Find(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto w = std::make_unique<Window>();
    w->handle = reinterpret_cast<HWND>(st.nextWindow++ * 8);
    // Copied before any message is sent: a handler that registers or removes a class could move
    // what cls points to.
    w->cls = *cls;
    w->proc = cls->proc;
    w->title = title && !IS_INTRESOURCE(title) ? std::u16string(title) : std::u16string();
    w->style = style;
    w->exStyle = exStyle;
    w->instance = instance;
    if (child) {
        w->parent = parent;
        // For a child window the menu argument carries its control id, which GetDlgCtrlID returns.
        w->id = static_cast<LONG_PTR>(reinterpret_cast<uintptr_t>(menuOrId));
        // CW_USEDEFAULT in x decides for y as well, and in width for height; the second value of
        // the pair is then ignored. Children fall back to 0, top-level windows to the work area.
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
    } else {
        // The owner is raised to a top-level window, so passing a child control as parent makes
        // the window around it the owner.
        w->owner = parent ? TopLevelOf(parent) : nullptr;
        RECT work = platform::screen::WorkArea();
        if (x == CW_USEDEFAULT) {
            x = work.left;
            y = work.top;
        }
        if (width == CW_USEDEFAULT) {
            width = work.right - work.left;
            height = work.bottom - work.top;
        }
    }
    // Negative sizes become 0, so right is not less than left; the CREATESTRUCTW below still
    // carries the size as it was before this clamp.
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    HWND handle = w->handle;
    Window& ref = *w;
    // The window is in the map before WM_CREATE goes out, so its procedure can already use the
    // handle. Moving the unique_ptr leaves the Window where it is, and ref stays valid.
    st.windows[handle] = std::move(w);
    if (child) {
        // Appending puts a new child at the bottom of its siblings, as children is top first,
        // whereas the push_back on zorder below puts a new top-level window on top.
        Find(parent)->children.push_back(handle);
    } else {
        AllocateBacking(ref);
        st.zorder.push_back(handle);
    }
    InvalidateTree(ref, RECT{0, 0, ref.width(), ref.height()}, true);

    CREATESTRUCTW cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // A result of -1 from WM_CREATE vetoes the window, which is then destroyed in the usual way,
    // WM_DESTROY included. The procedure may also have destroyed it itself, hence the lookup that
    // follows.
    if (Send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    Window* created = Find(handle);
    if (!created) return nullptr;
    SendSize(*created);
    created = Find(handle);
    if (!created) return nullptr;
    // Reads the style the window has now, not the argument, because the handlers above may have
    // changed it. A visible child gets WM_SHOWWINDOW but is not activated.
    if (created->style & WS_VISIBLE) {
        Send(handle, WM_SHOWWINDOW, TRUE, 0);
        if (!child && Find(handle)) Activate(handle);
    }
    MarkDirty();
    return Find(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND window) {
    Window* w = Valid(window);
    if (!w || window == S().desktop) return FALSE;
    // Already on its way out, typically a call from its own WM_DESTROY handler; the outer call
    // finishes the work.
    if (w->destroying) return TRUE;
    DestroyOne(window);
    return TRUE;
}

BOOL IsWindow(HWND window) { return Find(window) != nullptr; }

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(window, message, wParam, lParam) : 0;
}

LONG_PTR GetWindowLongW(HWND window, int index) {
    Window* w = Valid(window);
    if (!w) return 0;
    switch (index) {
        case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWL_ID: return w->id;
        case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
        case GWL_USERDATA: return w->userData;
        default: break;
    }
    if (!ValidIndex(*w, index)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // Looks up without inserting. A value that was never set reads as 0, just like one set to 0.
    auto it = w->extra.find(index);
    return it == w->extra.end() ? 0 : it->second;
}

LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value) {
    Window* w = Valid(window);
    if (!w) return 0;
    LONG_PTR old = 0;
    switch (index) {
        case GWL_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWL_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            return old;
        case GWL_ID:
            old = w->id;
            w->id = value;
            return old;
        case GWL_STYLE: {
            old = static_cast<LONG_PTR>(w->style);
            // WS_CHILD cannot be changed here, because it was decided at creation whether the
            // window is listed in its parent or in zorder, and other code picks the list by this
            // bit. Changing WS_VISIBLE this way sends no WM_SHOWWINDOW, unlike ShowWindow.
            DWORD keepChild = w->style & WS_CHILD;
            w->style = (static_cast<DWORD>(value) & ~WS_CHILD) | keepChild;
            MarkDirty();
            return old;
        }
        case GWL_EXSTYLE:
            old = static_cast<LONG_PTR>(w->exStyle);
            w->exStyle = static_cast<DWORD>(value);
            return old;
        case GWL_USERDATA:
            old = w->userData;
            w->userData = value;
            return old;
        default: break;
    }
    if (!ValidIndex(*w, index)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // Inserts 0 if the index is new, so the first write returns 0. Each index is a slot of its own
    // that holds a full LONG_PTR, so values at 0 and 4 do not overlap.
    old = w->extra[index];
    w->extra[index] = value;
    return old;
}

HWND GetParent(HWND window) {
    Window* w = Valid(window);
    if (!w) return nullptr;
    if (w->child()) return w->parent;
    // An owner is reported only for WS_POPUP windows; for other top-level windows the result is
    // null, though GetWindow with GW_OWNER still gives it.
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetWindow(HWND window, UINT relation) {
    Window* w = Valid(window);
    if (!w) return nullptr;
    State& st = S();
    if (relation == GW_OWNER) return w->child() ? nullptr : w->owner;
    if (relation == GW_CHILD) {
        // The desktop's children list is not used for top-level windows; the topmost of them is
        // the last in zorder.
        if (window == st.desktop) return st.zorder.empty() ? nullptr : st.zorder.back();
        return w->children.empty() ? nullptr : w->children.front();
    }
    // Siblings, top of the order first.
    std::vector<HWND> siblings;
    if (w->child()) {
        if (Window* p = Find(w->parent)) siblings = p->children;
    } else {
        // Reversed to match the order of children. With zorder {A, B, C} the list is C, B, A, so
        // GW_HWNDNEXT of B gives A, the one beneath it.
        siblings.assign(st.zorder.rbegin(), st.zorder.rend());
    }
    auto it = std::find(siblings.begin(), siblings.end(), window);
    if (siblings.empty()) return nullptr;
    switch (relation) {
        case GW_HWNDFIRST: return siblings.front();
        case GW_HWNDLAST: return siblings.back();
        case GW_HWNDNEXT: return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
        case GW_HWNDPREV: return (it == siblings.end() || it == siblings.begin()) ? nullptr : *(it - 1);
        default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

// Lists each child before that child's own descendants, going down the tree depth first.
static void CollectDescendants(HWND window, std::vector<HWND>& out) {
    Window* w = Find(window);
    if (!w) return;
    for (HWND c : w->children) {
        out.push_back(c);
        CollectDescendants(c, out);
    }
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
    if (!proc || !Valid(parent)) return FALSE;
    // Works on a list taken up front, so the callback may create or destroy windows: those gone by
    // their turn are skipped and new ones are not visited. A callback that returns FALSE stops the
    // walk, but the result is still TRUE.
    std::vector<HWND> all;
    CollectDescendants(parent, all);
    for (HWND h : all) {
        if (!Find(h)) continue;
        if (!proc(h, param)) break;
    }
    return TRUE;
}

int GetDlgCtrlID(HWND window) {
    Window* w = Valid(window);
    return w && w->child() ? static_cast<int>(w->id) : 0;
}

int GetClassNameW(HWND window, LPWSTR out, int max) {
    Window* w = Valid(window);
    if (!w || !out || max <= 0) return 0;
    // max counts the terminator: with max 4 the name "Button" is cut to "But" and 3 is returned.
    int n = std::min<int>(static_cast<int>(w->cls.name.size()), max - 1);
    std::copy_n(w->cls.name.data(), n, out);
    out[n] = 0;
    return n;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (!Valid(window)) return FALSE;
    // The text travels as a message, so a window procedure can handle it in its own way; the title
    // is not written here.
    return Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

int GetWindowTextW(HWND window, LPWSTR out, int max) {
    if (!out || max <= 0) return 0;
    // Leaves an empty string in the buffer even if the handle is invalid or the procedure writes
    // nothing.
    out[0] = 0;
    if (!Valid(window)) return 0;
    return static_cast<int>(Send(window, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextLengthW(HWND window) {
    if (!Valid(window)) return 0;
    return static_cast<int>(Send(window, WM_GETTEXTLENGTH, 0, 0));
}

// Returns whether the window was visible before the call, not whether the call succeeded.
// WM_SHOWWINDOW goes out before the style bit changes, and only when visibility really changes.
BOOL ShowWindow(HWND window, int command) {
    Window* w = Valid(window);
    if (!w) return FALSE;
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    const bool show = command != SW_HIDE;
    if (show != wasVisible) {
        Send(window, WM_SHOWWINDOW, show, 0);
        if (!(w = Find(window))) return wasVisible;
        if (show) {
            w->style |= WS_VISIBLE;
            InvalidateTree(*w, RECT{0, 0, w->width(), w->height()}, true);
        } else {
            w->style &= ~WS_VISIBLE;
            // The visible bit is cleared first, then the windows beneath are told to draw the area
            // again.
            ExposeArea(*w);
            if (S().active == window) OnWindowGone(window);
        }
        MarkDirty();
    }
    // Also runs for a window that was already visible, so showing it again activates it. As show
    // is tested first, w is not read after a hide.
    if (show && !w->child() && command != SW_SHOWNOACTIVATE && !w->bar) Activate(window);
    return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
    Window* w = Find(window);
    // Goes by the whole chain of ancestors, so a window with WS_VISIBLE inside a hidden parent
    // counts as not visible.
    return w && VisibleChain(*w);
}

BOOL EnableWindow(HWND window, BOOL enable) {
    Window* w = Valid(window);
    if (!w) return FALSE;
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        // Set before focus and capture are given up, so handlers that run because of that already
        // see the window as disabled.
        w->style |= WS_DISABLED;
        State& st = S();
        if (st.focus == window) SetFocus(nullptr);
        if (st.capture == window) ReleaseCapture();
    }
    // No change, no WM_ENABLE: disabling a disabled window has wasDisabled true and !enable true,
    // and returns here.
    if (wasDisabled == !enable) return wasDisabled;
    Send(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    Window* w = Find(window);
    return w && !(w->style & WS_DISABLED);
}

BOOL GetClientRect(HWND window, RECT* rect) {
    Window* w = Valid(window);
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, ClientWidth(*w), w->height()};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    Window* w = Valid(window);
    if (!w || !rect) return FALSE;
    POINT o = ScreenOrigin(*w);
    *rect = RECT{o.x, o.y, o.x + w->width(), o.y + w->height()};
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND after, int x, int y, int width, int height, UINT flags) {
    Window* w = Valid(window);
    if (!w) return FALSE;
    RECT old = w->rect;
    RECT r = old;
    // Moving keeps the size: {10, 10, 110, 60} moved to 30, 20 becomes {30, 20, 130, 70}. The size
    // step below then measures from the new corner.
    if (!(flags & SWP_NOMOVE)) {
        r.right = x + (r.right - r.left);
        r.bottom = y + (r.bottom - r.top);
        r.left = x;
        r.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(width, 0);
        r.bottom = r.top + std::max(height, 0);
    }
    const bool moved = r.left != old.left || r.top != old.top;
    const bool sized = (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
    if (moved || sized) {
        // Must run before rect is replaced, since it is the old place that gets uncovered.
        if (VisibleChain(*w)) ExposeArea(*w);
        w->rect = r;
        if (sized) AllocateBacking(*w);
        InvalidateTree(*w, RECT{0, 0, w->width(), w->height()}, true);
        MarkDirty();
    }
    // Only a request for the top changes the order; other values of after leave it as it is.
    // Children keep their place in any case.
    if (!(flags & SWP_NOZORDER) && !w->child() && (after == HWND_TOP || !after)) RaiseTopLevel(window);
    if (sized) Send(window, WM_SIZE, 0, MAKELPARAM(ClientWidth(*w), w->height()));
    // The WM_SIZE handler may have destroyed the window, so each later step checks the handle
    // again.
    if (moved && Find(window)) Send(window, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    if ((flags & SWP_SHOWWINDOW) && Find(window))
        ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
    if ((flags & SWP_HIDEWINDOW) && Find(window)) ShowWindow(window, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    // SWP_NOZORDER is needed because a null after would otherwise raise the window. The repaint
    // argument is ignored; a real change invalidates the window anyway.
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ClientToScreen(HWND window, POINT* point) {
    Window* w = Valid(window);
    if (!w || !point) return FALSE;
    // The origin is the same one GetWindowRect reports, so client point 0, 0 is the window's
    // top-left corner.
    POINT o = ScreenOrigin(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    Window* w = Valid(window);
    if (!w || !point) return FALSE;
    POINT o = ScreenOrigin(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT a{0, 0}, b{0, 0};
    // Null and the desktop both stand for screen coordinates, with their origin at 0, 0.
    if (from && from != S().desktop) {
        Window* w = Valid(from);
        if (!w) return 0;
        a = ScreenOrigin(*w);
    }
    if (to && to != S().desktop) {
        Window* w = Valid(to);
        if (!w) return 0;
        b = ScreenOrigin(*w);
    }
    // From a window at 100, 50 to one at 30, 20 the shift is 70, 30, so point 5, 5 becomes 75, 35.
    // The shift is also returned, packed as two 16-bit halves; with null points that is the only
    // effect.
    const LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(dx, dy);
}

HWND WindowFromPoint(POINT point) {
    State& st = S();
    // Starts with the topmost window. Edges are half open: left and top belong to the window,
    // right and bottom do not.
    for (auto it = st.zorder.rbegin(); it != st.zorder.rend(); ++it) {
        Window* w = Find(*it);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        if (point.x < w->rect.left || point.x >= w->rect.right || point.y < w->rect.top || point.y >= w->rect.bottom)
            continue;
        POINT local{point.x - w->rect.left, point.y - w->rect.top};
        for (;;) {
            int code = 0;
            // The scroll bar is tested before the children, so a point on it goes to the window
            // that has the bar.
            if (ScrollBarHit(*w, local, &code)) return w->handle;
            Window* hit = nullptr;
            // Children are listed top first, so the first one that contains the point wins.
            for (HWND c : w->children) {
                Window* cw = Find(c);
                if (cw && (cw->style & WS_VISIBLE) && local.x >= cw->rect.left && local.x < cw->rect.right &&
                    local.y >= cw->rect.top && local.y < cw->rect.bottom) {
                    hit = cw;
                    break;
                }
            }
            if (!hit) return w->handle;
            // Makes the point relative to the child before going a level deeper: 15, 40 inside a
            // child at 10, 30 becomes 5, 10.
            local.x -= hit->rect.left;
            local.y -= hit->rect.top;
            w = hit;
        }
    }
    return st.desktop ? st.desktop : EnsureDesktop();
}

HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
    State& st = S();
    for (auto it = st.zorder.rbegin(); it != st.zorder.rend(); ++it) {
        Window* w = Find(*it);
        if (!w || w->destroying) continue;
        if (className && !(IS_INTRESOURCE(className) ? w->cls.atom == ATOM(reinterpret_cast<uintptr_t>(className))
                                                     : SameName(w->cls.name, className)))
            continue;
        // Titles must match exactly, case included, while class names ignore case.
        if (title && w->title != View(title)) continue;
        return w->handle;
    }
    // The search beyond local windows works by class name alone, so an atom or a title ends it
    // here.
    if (!className || IS_INTRESOURCE(className) || title) return nullptr;
    std::u16string name(className);
    // Asked again on every call, so a known proxy is returned only while the other copy still
    // reports the window.
    if (!st.remote.hasWindow || !st.remote.hasWindow(name)) return nullptr;
    auto found = st.proxies.find(name);
    if (found != st.proxies.end()) return found->second;
    // Proxies live in a range of their own, apart from local windows.
    HWND proxy = reinterpret_cast<HWND>((uintptr_t(1) << kHandleRangeShift) + st.nextProxy++ * 8);
    // The two maps mirror each other, name to proxy and proxy to name, and must be filled
    // together.
    st.proxies[name] = proxy;
    st.proxyClass[proxy] = name;
    return proxy;
}

HWND GetDesktopWindow() { return EnsureDesktop(); }

namespace platform::user {

// Searches this program's own top-level windows only, topmost first, and does not fall back on
// proxies as FindWindowW does.
HWND FindLocalWindow(std::u16string_view className) {
    State& st = S();
    for (auto it = st.zorder.rbegin(); it != st.zorder.rend(); ++it) {
        Window* w = Find(*it);
        if (w && !w->destroying && SameName(w->cls.name, className)) return w->handle;
    }
    return nullptr;
}

// With an empty hasWindow, FindWindowW finds local windows only.
void SetRemoteWindows(RemoteWindows remote) { S().remote = std::move(remote); }

}  // namespace platform::user
