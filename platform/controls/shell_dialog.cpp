// The shell's part of full-screen dialogs: sizing a dialog to the work area
// and handing a Back press that a dialog took over to its focused control.
#include "controls/dialog_state.h"
#include "platform/internal/screen_layout.h"
#include "platform/shell.h"

using namespace platform::controls;

namespace {
constexpr WORD kModKeyUp = 0x1000;  // the release of a hot key
}

BOOL SHInitDialog(SHINITDLGINFO* info) {
    if (!info || !info->hDlg || !IsWindow(info->hDlg)) return FALSE;
    if (!(info->dwMask & SHIDIM_FLAGS)) return TRUE;
    DWORD flags = info->dwFlags;
    if (flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) {
        RECT work = platform::screen::WorkArea();
        if (flags & SHIDIF_FULLSCREENNOMENUBAR) work.bottom = GetSystemMetrics(SM_CYSCREEN);
        MoveWindow(info->hDlg, work.left, work.top, work.right - work.left, work.bottom - work.top, TRUE);
    }
    return TRUE;
}

// The focused window gets the Back key as a press and a release: an edit
// field deletes the character before its caret, other controls ignore it,
// and a dialog that keeps the focus itself sees VK_TBACK as its own key.
void SHSendBackToFocusWindow(UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_HOTKEY || HIWORD(lParam) != VK_TBACK || (LOWORD(lParam) & kModKeyUp)) return;
    HWND focus = GetFocus();
    if (!focus) return;
    SendMessageW(focus, WM_KEYDOWN, VK_TBACK, 1);
    if (IsWindow(focus)) SendMessageW(focus, WM_KEYUP, VK_TBACK, static_cast<LPARAM>(0xC0000001u));
}
