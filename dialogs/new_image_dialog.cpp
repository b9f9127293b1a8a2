/*
 * Runs the modal dialog that asks for a picture's size and writes an accepted size back into the
 * object that started it. DoModal passes that object as the creation parameter, and WM_INITDIALOG
 * stores it in g_activeDialog, where the later messages find it. The object's width and height
 * fill the fields at the start and change only when Validate accepts both entries.
 */
#include "dialogs/new_image_dialog.h"

#include "dialogs/modal_dialog.h"
#include "resources/resource_ids.h"
#include "shared/dialog_helpers.h"

namespace {

// One new image dialog runs at a time: its object and the label font made
// for its set-up.
CNewImageDialog* g_activeDialog = nullptr;
CLabelFont g_labelFont;

bool SetUp(HWND dialog, const CNewImageDialog& object) {
    // A failure here or in filling the fields returns before the label font is made, and the
    // procedure then ends the dialog with -1.
    if (!SetUpFullScreenDialog(dialog, kNewImageBar, u"New Image", true)) return false;
    if (!SetDlgItemInt(dialog, kWidthField, static_cast<UINT>(object.width), FALSE) ||
        !SetDlgItemInt(dialog, kHeightField, static_cast<UINT>(object.height), FALSE)) {
        return false;
    }
    FitDialogControls(dialog, g_labelFont.Make());
    return true;
}

void Validate(HWND dialog, CNewImageDialog& object) {
    // With no success flag passed, an empty field, text that is no number and a number too large
    // for a UINT all read as 0, so the test for 0 below refuses them too.
    UINT width = GetDlgItemInt(dialog, kWidthField, nullptr, FALSE);
    UINT height = GetDlgItemInt(dialog, kHeightField, nullptr, FALSE);
    if (width == 0 || width > CNewImageDialog::kMaxWidth || height == 0 || height > CNewImageDialog::kMaxHeight) {
        MessageBoxW(dialog, u"The image cannot be larger than 1024x768 pixels.", u"Incorrect value",
                    MB_OK | MB_ICONERROR);
        return;
    }
    object.width = static_cast<int>(width);
    object.height = static_cast<int>(height);
    // Release runs again in DoModal after the dialog has closed, so it has to stay harmless when
    // repeated.
    g_labelFont.Release();
    EndDialog(dialog, 0);
}

INT_PTR NewImageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        g_activeDialog = reinterpret_cast<CNewImageDialog*>(lParam);
        if (!g_activeDialog || !SetUp(dialog, *g_activeDialog)) {
            EndDialog(dialog, -1);
            return FALSE;
        }
        return TRUE;
    case WM_COMMAND:
        if (!g_activeDialog) return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
        case kDoneCommand:
            Validate(dialog, *g_activeDialog);
            return TRUE;
        case kCancelCommand:
            g_labelFont.Release();
            EndDialog(dialog, 1);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_HOTKEY:
        // The set-up asks for the Back key as a hot key, so the fields don't get it by themselves;
        // passing it on lets it delete a character in the focused field.
        if (HIWORD(lParam) == VK_TBACK) SHSendBackToFocusWindow(message, wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

CNewImageDialog::CNewImageDialog(HWND owner, int width, int height) : owner(owner), width(width), height(height) {}

int CNewImageDialog::DoModal() {
    INT_PTR result = RunDialogTemplate(kNewImageTemplate, owner, NewImageDialogProc, this);
    g_activeDialog = nullptr;
    // The font goes with the dialog however it ended.
    g_labelFont.Release();
    return DoneOrOtherEnding(result);
}
