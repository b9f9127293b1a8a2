#include "dialogs/modal_dialog.h"

#include "app/globals.h"

INT_PTR RunDialogTemplate(UINT templateId, HWND owner, DLGPROC proc, void* object) {
    HRSRC found = FindResourceW(g_instance, MAKEINTRESOURCE(templateId), RT_DIALOG);
    if (!found) return -1;
    HGLOBAL loaded = LoadResource(g_instance, found);
    const auto* dialog = static_cast<const DLGTEMPLATE*>(LockResource(loaded));
    if (!dialog) return -1;
    return DialogBoxIndirectParamW(g_instance, dialog, owner, proc, reinterpret_cast<LPARAM>(object));
}

bool IsDialogCodeQueryFor(LPARAM message, const int* keys, int keyCount) {
    const MSG* msg = reinterpret_cast<const MSG*>(message);
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP)) return false;
    for (int i = 0; i < keyCount; ++i) {
        if (msg->wParam == static_cast<WPARAM>(keys[i])) return true;
    }
    return false;
}
