/*
 * Turns a chooser's WM_COMMAND messages, from soft keys, accepted items or CancelRunningChooser,
 * into the end of its dialog and RunChooser's result.
 */
#include "dialogs/chooser_dialog.h"

#include "resources/resource_ids.h"

bool IsChooserDone(WPARAM commandParam) {
    const int command = LOWORD(commandParam);
    return command == IDOK || command == kDoneCommand;
}

bool EndChooserOnSoftKey(HWND dialog, WPARAM commandParam) {
    if (IsChooserDone(commandParam)) {
        EndDialog(dialog, 0);
        return true;
    }
    if (LOWORD(commandParam) == kCancelCommand) {
        EndDialog(dialog, 1);
        return true;
    }
    return false;
}

bool CancelRunningChooser() {
    if (g_chooserDialog == nullptr) return false;
    // Sent, so EndDialog has been called on return, but g_chooserDialog stays set until RunChooser
    // clears it.
    SendMessageW(g_chooserDialog, WM_COMMAND, kCancelCommand, 0);
    return true;
}

// Posted, so the key or stylus handler finishes before KeepChoice runs.
void PostChooserDone(HWND dialog) { PostMessageW(dialog, WM_COMMAND, kDoneCommand, 0); }

int ChooserResult(INT_PTR dialogResult) {
    if (dialogResult == 0) return 0;
    if (dialogResult == 1) return 1;
    return -1;
}

int RectangleAt(const RECT* rects, int count, int x, int y) {
    for (int i = 0; i < count; ++i) {
        const RECT& rect = rects[i];
        // Of neighbours spanning 0 to 20 and 20 to 40, x = 20 hits only the second.
        if (rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom) return i;
    }
    return -1;
}
