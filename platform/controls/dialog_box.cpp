// Modal dialogs from templates: the dialog window class, creating a dialog
// and its controls, the nested modal loop, EndDialog.
#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>

#include "controls/control_base.h"
#include "controls/dialog_state.h"
#include "platform/device.h"
#include "platform/internal/dialogs.h"
#include "platform/internal/screen_layout.h"
#include "platform/resource.h"
#include "platform/wstring.h"

namespace platform::controls {

namespace {

// The pointers are borrowed: each state lives on the stack of its DialogBoxIndirectParamW call, so
// its entry has to be gone before that call returns.
std::unordered_map<HWND, DialogState*>& Dialogs() {
    static std::unordered_map<HWND, DialogState*> dialogs;
    return dialogs;
}

// The owner passed in may be a control or another child; the window to disable during the dialog
// is the top-level one above it. Null stays null.
HWND TopLevelOf(HWND window) {
    HWND w = window;
    while (w && (StyleOf(w) & WS_CHILD)) w = GetParent(w);
    return w;
}

// The stock system font for "System" at 8 points (or no font named);
// another face or size is made for the dialog and owned by it.
HFONT TemplateFont(const DLGTEMPLATE& t, bool* owned) {
    *owned = false;
    bool system = !t.fontFace || lstrcmpiW(t.fontFace, u"System") == 0;
    if (system && (t.pointSize == 0 || t.pointSize == 8)) return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    LOGFONTW lf{};
    // Starts from the stock font's fields, so "System" at another size keeps its other attributes.
    if (system) GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(lf), &lf);
    // Points to pixels: 12 points at 96 dpi is 96 * 12 / 72 = 16, stored as -16, because a
    // negative height asks for the character height rather than the cell height. No size given
    // counts as 8 points.
    lf.lfHeight = -(dpi * (t.pointSize ? t.pointSize : 8) / 72);
    lf.lfWeight = FW_NORMAL;
    if (t.fontFace) lstrcpynW(lf.lfFaceName, t.fontFace, LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    // `*owned` is still false here, so the caller will not delete the stock font.
    if (!font) return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    *owned = true;
    return font;
}

// Template class names as the program writes them; the window manager gets
// the registered spelling.
LPCWSTR ClassName(LPCWSTR name) {
    static constexpr const char16_t* kKnown[] = {WC_STATICW,  WC_EDITW,      WC_BUTTONW,
                                                 WC_LISTBOXW, UPDOWN_CLASSW, WC_LISTVIEWW};
    // An integer resource value in place of a name is not a string and must not reach the
    // comparison.
    if (!name || IS_INTRESOURCE(name)) return name;
    for (const char16_t* k : kKnown)
        if (lstrcmpiW(name, k) == 0) return k;
    return name;
}

// Creates the controls in template order, which also decides the buddy of a spinner. It stops at
// the first failure and leaves the clean-up to the caller, which destroys the dialog together with
// the children made so far.
bool CreateItems(DialogState& st, const DLGTEMPLATE& t, HINSTANCE instance) {
    HWND previous = nullptr;
    for (const DLGITEMTEMPLATE& item : t.items) {
        // The item is turned into edges before mapping, so width and height are taken as
        // differences of the mapped edges.
        RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapDialogRect(st.hwnd, &r);
        // Whatever the template says, an item becomes a child of the dialog and not a popup.
        DWORD style = (item.style | WS_CHILD) & ~WS_POPUP;
        LPCWSTR cls = ClassName(item.windowClass);
        HWND c = CreateWindowExW(item.dwExtendedStyle, cls, item.title ? item.title : u"", style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, st.hwnd,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance, nullptr);
        if (!c) return false;
        st.items.push_back(c);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(st.font), FALSE);
        // An auto-buddy spinner pairs with the item created just before it, unless it already
        // reports a buddy. This has to happen before `previous` moves on to the spinner itself.
        if (FindControl(c) && FindControl(c)->kind == Kind::UpDown && (item.style & UDS_AUTOBUDDY) && previous &&
            !SendMessageW(c, UDM_GETBUDDY, 0, 0))
            SendMessageW(c, UDM_SETBUDDY, reinterpret_cast<WPARAM>(previous), 0);
        previous = c;
    }
    return true;
}

RECT PlaceDialog(const DLGTEMPLATE& t, DialogUnits u) {
    RECT work = platform::screen::WorkArea();
    // A horizontal dialog unit is a quarter of baseX, a vertical one an eighth of baseY. With a
    // base of 6 by 13, a template of 100 by 80 becomes 150 by 130 pixels.
    int w = t.cx * u.baseX / 4;
    int h = t.cy * u.baseY / 8;
    int x = work.left + t.x * u.baseX / 4;
    int y = work.top + t.y * u.baseY / 8;
    // Centring replaces the template's position: 150 by 130 in a work area of 240 by 300 starts 45
    // from its left and 85 from its top.
    if (t.style & DS_CENTER) {
        x = work.left + (int(work.right - work.left) - w) / 2;
        y = work.top + (int(work.bottom - work.top) - h) / 2;
    }
    return RECT{x, y, x + w, y + h};
}

// Runs until EndDialog, the dialog or its owner going away, or WM_QUIT (put
// back for the outer loop). A key release whose press this loop did not see
// (the press that opened the dialog) is dropped, so it cannot act here.
void RunModal(DialogState& st, HWND owner) {
    std::set<WPARAM> down;
    MSG msg{};
    while (!st.ended) {
        // Either window can disappear while a message is being handled. `st` itself stays valid,
        // as it belongs to the caller.
        if (!IsWindow(st.hwnd) || (owner && !IsWindow(owner))) {
            if (!st.ended) st.result = -1;
            return;
        }
        // No window filter, so other windows keep getting their messages while the dialog is open.
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // GetMessageW has consumed the quit message; posting it again with the same exit code
            // lets every enclosing loop end in turn.
            PostQuitMessage(static_cast<int>(msg.wParam));
            st.result = -1;
            return;
        }
        if (got < 0) {
            st.result = -1;
            return;
        }
        if (IsInside(st.hwnd, msg.hwnd)) {
            if (msg.message == WM_KEYDOWN) down.insert(msg.wParam);
            // A release that matches a recorded press passes and clears it. Keys going to windows
            // outside the dialog are not filtered.
            if (msg.message == WM_KEYUP && !down.erase(msg.wParam)) continue;
        }
        // Dialog keys get the first look. A message handled there must not be dispatched again, or
        // it would act twice.
        if (!IsDialogMessageW(st.hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

void FocusAfterInit(DialogState& st, bool focusFirst, HWND wanted) {
    std::vector<HWND> focusable = FocusableChildren(st.hwnd);
    // A nonzero answer to WM_INITDIALOG asks for the first focusable control; zero means that the
    // procedure chose the focus itself, and `wanted` is that choice.
    if (focusFirst) {
        SetFocus(focusable.empty() ? st.hwnd : focusable.front());
    } else if (wanted && IsInside(st.hwnd, wanted)) {
        if (GetFocus() != wanted) SetFocus(wanted);
    } else if (!IsInside(st.hwnd, GetFocus())) {
        // Giving the dialog the focus hands the choice to its WM_SETFOCUS handling, which passes
        // it on to a control.
        SetFocus(st.hwnd);
    }
}

LRESULT DefaultDialogMessage(DialogState& st, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Closing is turned into a Cancel command, so the procedure decides whether to call
        // EndDialog; the window is not destroyed here.
        case WM_CLOSE: PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0); return 0;
        case WM_SETFOCUS: {
            // The remembered control may have been disabled, hidden or destroyed since, so it is
            // checked again before use. Otherwise the first focusable control is taken, and with
            // none the dialog keeps the focus.
            HWND target = st.lastFocus && IsInside(hwnd, st.lastFocus) && IsFocusableControl(st.lastFocus)
                              ? st.lastFocus
                              : nullptr;
            if (!target) {
                auto focusable = FocusableChildren(hwnd);
                if (!focusable.empty()) target = focusable.front();
            }
            if (target) SetFocus(target);
            return 0;
        }
        case WM_VSCROLL: ScrollByBar(hwnd, LOWORD(wParam)); return 0;
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(hwnd, &client);
            FillSolid(reinterpret_cast<HDC>(wParam), client, GetSysColor(COLOR_WINDOW));
            return 1;
        }
        case WM_GETDLGCODE:
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_INITDIALOG: return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

DialogState* FindDialogState(HWND hwnd) {
    auto it = Dialogs().find(hwnd);
    return it == Dialogs().end() ? nullptr : it->second;
}

LRESULT DialogProcOfClass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // DialogBoxIndirectParamW passes its DialogState as the creation parameter, and this ties
        // it to the window. A window of this class made without one gets default handling
        // throughout.
        if (auto* st = cs ? static_cast<DialogState*>(cs->lpCreateParams) : nullptr) {
            st->hwnd = hwnd;
            Dialogs()[hwnd] = st;
        }
        return 0;
    }
    DialogState* st = FindDialogState(hwnd);
    if (!st) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_SETFONT) st->font = reinterpret_cast<HFONT>(wParam);
    // Remembers the focused control on deactivation, for WM_SETFOCUS to return to when the dialog
    // comes back.
    if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE && IsInside(hwnd, GetFocus()))
        st->lastFocus = GetFocus();
    // Removed before the procedure sees WM_DESTROY, so an EndDialog call from that handler finds
    // no dialog and returns FALSE. `st` can still be used below, since its owner is the caller of
    // the modal loop.
    if (message == WM_DESTROY) Dialogs().erase(hwnd);
    if (st->proc) {
        // Cleared before each call, so a result set for an earlier message is not returned for
        // this one.
        SetWindowLongW(hwnd, DWL_MSGRESULT, 0);
        INT_PTR handled = st->proc(hwnd, message, wParam, lParam);
        // After the procedure has laid its controls out for the new size.
        if (message == WM_SIZE && FindDialogState(hwnd) == st) UpdateScrollRange(*st);
        switch (message) {
            // For these two the procedure's own return value is the answer, not DWL_MSGRESULT: the
            // focus choice for WM_INITDIALOG, a brush for WM_CTLCOLORSTATIC.
            case WM_INITDIALOG:
            case WM_CTLCOLORSTATIC: return handled;
            case WM_GETDLGCODE: {
                // The procedure's return value is the answer; a DWL_MSGRESULT it
                // set wins when it also returned TRUE.
                LONG_PTR set = GetWindowLongW(hwnd, DWL_MSGRESULT);
                return handled && set ? set : handled;
            }
            default: break;
        }
        // The procedure may have destroyed the window, and then there is no DWL_MSGRESULT left to
        // read.
        if (handled) return IsWindow(hwnd) ? GetWindowLongW(hwnd, DWL_MSGRESULT) : 0;
    }
    if (message == WM_DESTROY) return DefWindowProcW(hwnd, message, wParam, lParam);
    return DefaultDialogMessage(*st, hwnd, message, wParam, lParam);
}

}  // namespace platform::controls

using namespace platform::controls;

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DLGTEMPLATE* dialog, HWND owner, DLGPROC proc, LPARAM param) {
    if (!dialog) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    EnsureControlClasses();
    HWND ownerTop = TopLevelOf(owner);
    // Noted before the dialog exists, because creating and activating it changes both; they are
    // put back at the end.
    HWND previousActive = GetActiveWindow();
    HWND previousFocus = GetFocus();

    DialogState st;
    st.proc = proc;
    bool ownsFont = false;
    // Font, units, place: each step needs the one before, since dialog units are measured in the
    // dialog's font.
    st.font = TemplateFont(*dialog, &ownsFont);
    st.units = UnitsOfFont(st.font);
    RECT place = PlaceDialog(*dialog, st.units);
    // Visibility is held back, so the procedure can fill in the controls during WM_INITDIALOG
    // before anything shows.
    DWORD style = (dialog->style & ~(WS_VISIBLE | WS_CHILD | WS_DISABLED)) | WS_POPUP;
    HWND hwnd = CreateWindowExW(dialog->dwExtendedStyle, kDialogClass, dialog->title ? dialog->title : u"", style,
                                place.left, place.top, place.right - place.left, place.bottom - place.top, ownerTop,
                                nullptr, instance, &st);
    // To be called only after the window is destroyed, because the dialog and its controls use the
    // font until then.
    auto releaseFont = [&] {
        if (ownsFont) DeleteObject(st.font);
    };
    // A window that did not register `st` at WM_CREATE cannot be run as a dialog, so this counts
    // as a failure too.
    if (!hwnd || FindDialogState(hwnd) != &st) {
        if (hwnd) DestroyWindow(hwnd);
        releaseFont();
        return -1;
    }
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(st.font), FALSE);
    if (!CreateItems(st, *dialog, instance)) {
        DestroyWindow(hwnd);
        releaseFont();
        return -1;
    }

    // Remembers whether this call did the disabling. An owner that was already disabled, say by an
    // outer dialog, stays so when this one closes.
    bool ownerDisabled = ownerTop && IsWindowEnabled(ownerTop);
    if (ownerDisabled) EnableWindow(ownerTop, FALSE);

    std::vector<HWND> focusable = FocusableChildren(hwnd);
    HWND first = focusable.empty() ? nullptr : focusable.front();
    INT_PTR focusFirst = SendMessageW(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    // Read before the dialog is shown and activated, as both can move the focus away from what the
    // procedure set.
    HWND wanted = GetFocus();
    // A procedure may call EndDialog from WM_INITDIALOG; the dialog is then never shown and its
    // result is returned at once.
    if (!st.ended && IsWindow(hwnd)) {
        UpdateScrollRange(st);
        ShowWindow(hwnd, SW_SHOW);
        SetActiveWindow(hwnd);
        FocusAfterInit(st, focusFirst != 0, wanted);
        if (IsInside(hwnd, GetFocus())) ScrollIntoView(GetFocus());
        RunModal(st, ownerTop);
    }
    // Leaving the loop without EndDialog, through WM_QUIT or a destroyed window, gives -1.
    INT_PTR result = st.ended ? st.result : -1;

    // The owner is enabled before the dialog is destroyed, because a disabled window cannot take
    // over the activation.
    if (ownerDisabled && IsWindow(ownerTop)) EnableWindow(ownerTop, TRUE);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    // Usually WM_DESTROY has done this already, and erasing twice does no harm. No entry may
    // outlive `st`.
    Dialogs().erase(hwnd);
    if (previousActive && IsWindow(previousActive))
        SetActiveWindow(previousActive);
    else if (ownerTop && IsWindow(ownerTop))
        SetActiveWindow(ownerTop);
    // After the activation, which may itself move the focus.
    if (previousFocus && IsWindow(previousFocus)) SetFocus(previousFocus);
    releaseFont();
    return result;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    const DLGTEMPLATE* dialog = nullptr;
    if (HRSRC found = FindResourceW(instance, name, RT_DIALOG))
        if (HGLOBAL data = LoadResource(instance, found)) dialog = static_cast<const DLGTEMPLATE*>(LockResource(data));
    // The platform's own dialog table is tried only when the resource lookup finds nothing, and
    // only for numeric ids, as a string pointer cannot be turned into an id.
    if (!dialog && IS_INTRESOURCE(name))
        dialog = platform::res::FindDialog(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
    if (!dialog) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    return DialogBoxIndirectParamW(instance, dialog, owner, proc, param);
}

// Only marks the dialog as ended. The window lives on until the current handler returns and
// RunModal sees the flag, so code after this call can still use the controls. A second call
// replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* st = FindDialogState(dialog);
    if (!st) return FALSE;
    st->ended = true;
    st->result = result;
    // Wakes the modal loop when EndDialog came from outside a message it ran.
    PostMessageW(dialog, WM_NULL, 0, 0);
    return TRUE;
}
