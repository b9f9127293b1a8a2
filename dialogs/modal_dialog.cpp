/*
 * Runs a dialog template from the program's resources and gives the dialogs their common steps. A
 * dialog calls SetUpFullScreenDialog while it handles WM_INITDIALOG and ends itself with -1 if
 * that fails, the same value RunDialogTemplate gives for a missing template. The other functions
 * keep no state: a scrolling dialog passes in its position and stores the one it gets back.
 */
#include "dialogs/modal_dialog.h"

#include "shared/dialog_helpers.h"
#include "shared/instance.h"

INT_PTR RunDialogTemplate(UINT templateId, HWND owner, DLGPROC proc, void* object) {
    HRSRC found = FindResourceW(g_instance, MAKEINTRESOURCE(templateId), RT_DIALOG);
    if (!found) return -1;
    HGLOBAL loaded = LoadResource(g_instance, found);
    const auto* dialog = static_cast<const DLGTEMPLATE*>(LockResource(loaded));
    if (!dialog) return -1;
    return DialogBoxIndirectParamW(g_instance, dialog, owner, proc, reinterpret_cast<LPARAM>(object));
}

int DoneOrOtherEnding(INT_PTR dialogResult) {
    if (dialogResult == 0) return 0;
    if (dialogResult == -1) return -1;
    return 1;
}

bool SetUpFullScreenDialog(HWND dialog, UINT softKeyBar, LPCWSTR title, bool overrideBackKey) {
    if (!InitSoftKeyDialog(dialog, g_instance, softKeyBar,
                           SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN, overrideBackKey)) {
        return false;
    }
    SetWindowTextW(dialog, title);
    return true;
}

HFONT CreateDialogFont(HWND owner, LPCWSTR face, int points) {
    return CreatePointFont(ScreenPixelsPerInch(owner), face, points, FW_NORMAL);
}

bool IsDialogCodeQueryFor(LPARAM message, const int* keys, int keyCount) {
    const MSG* msg = reinterpret_cast<const MSG*>(message);
    // The dialog manager also sends this query without a message, and the pointer is then null.
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP)) return false;
    for (int i = 0; i < keyCount; ++i) {
        if (msg->wParam == static_cast<WPARAM>(keys[i])) return true;
    }
    return false;
}

int FontHeightIn(HWND window, HFONT font) {
    TEXTMETRICW metrics = {};
    HDC dc = GetDC(window);
    HGDIOBJ previousFont = font ? SelectObject(dc, font) : nullptr;
    GetTextMetricsW(dc, &metrics);
    if (previousFont) SelectObject(dc, previousFont);
    ReleaseDC(window, dc);
    return metrics.tmHeight;
}

int ScrollForBar(HWND dialog, WPARAM request, int position, int line) {
    RECT client;
    GetClientRect(dialog, &client);
    const int page = client.bottom - client.top;
    int wanted = position;
    switch (LOWORD(request)) {
    case SB_LINEUP:
        wanted -= line;
        break;
    case SB_LINEDOWN:
        wanted += line;
        break;
    case SB_PAGEUP:
        wanted -= page;
        break;
    case SB_PAGEDOWN:
        wanted += page;
        break;
    default:
        // Other requests, such as dragging the thumb, leave the position as it is.
        return position;
    }
    // SIF_POS leaves the range and page as the dialog set them, and SetScrollInfo returns the
    // position after limiting it. With a range of 0 to 299 and a page of 200, asking for 111
    // returns 100.
    SCROLLINFO info = {sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, wanted, 0};
    return SetScrollInfo(dialog, SB_VERT, &info, TRUE);
}
