// What the program's two choosers, the colour grid and the pen width list,
// share: a full-screen dialog with a Done and a Cancel soft key that shows a
// table of items, each a rectangle, one of them highlighted. The navigation
// keys move the highlight; a stylus press on an item moves it there; Enter,
// Done or a release on the highlighted item accept it, Cancel leaves it.
// Where the items lie and where a key moves the highlight is each chooser's
// own.
//
// A chooser class has the fields `owner` and `selected` (the highlighted
// item) and gives:
//   static const ChooserKind kKind;       its template, soft-key bar, title, keys
//   void SetUp(HWND dialog);              its own set-up, once the dialog is
//                                         full-screen with its soft-key bar
//   void Draw(HDC dc);
//   int ItemAt(int x, int y) const;       the item at a client point, or -1
//   int NextItem(int key) const;          where a key moves the highlight, or -1
//                                         for a key that does not move it
//   void Select(HWND dialog, int item);   moves the highlight there, redrawn
//   void InvalidateSelection(HWND dialog);  marks what the highlight covers
//   void KeepChoice();                    Done: the highlighted item is the result
//   bool HandleMessage(HWND dialog, UINT message, WPARAM wParam);
//                                         a message of its own; false for others
#pragma once

#include "dialogs/modal_dialog.h"
#include "platform/windows.h"

struct ChooserKind {
    UINT dialogTemplate;
    UINT softKeyBar;
    LPCWSTR title;
    // The key message that moves the highlight: WM_KEYDOWN moves it again at
    // the key repeat rate while a key is held, WM_KEYUP once a press.
    UINT moveMessage;
    // The keys the dialog asks the dialog manager to hand it.
    const int* keys;
    int keyCount;
};

// A chooser's soft keys: Done (or the platform's OK) keeps the choice and
// ends the dialog with 0, Cancel ends it with 1.
bool IsChooserDone(WPARAM commandParam);
// Ends the dialog for Done or Cancel; false, with nothing done, for any other
// command.
bool EndChooserOnSoftKey(HWND dialog, WPARAM commandParam);
void PostChooserDone(HWND dialog);
// DoModal's result from the dialog's: 0 Done, 1 Cancel, -1 for anything else.
int ChooserResult(INT_PTR dialogResult);

// The index of the first of `count` rectangles that holds the point (the
// left and top edges inside, the right and bottom ones outside); -1 for none.
int RectangleAt(const RECT* rects, int count, int x, int y);

// One chooser of a kind runs at a time; its dialog procedure finds it here.
template <typename Chooser>
inline Chooser* g_activeChooser = nullptr;
// The dialog of the chooser that runs, of whichever kind; null when none does.
inline HWND g_chooserDialog = nullptr;

// Ends the chooser that runs as its Cancel soft key does; false when none runs.
bool CancelRunningChooser();

template <typename Chooser>
void AcceptChoice(Chooser& chooser, HWND dialog) {
    chooser.InvalidateSelection(dialog);
    PostChooserDone(dialog);
}

// Every key redraws the highlight, whether it moves it or not.
template <typename Chooser>
bool MoveHighlight(Chooser& chooser, HWND dialog, int key) {
    if (key == VK_RETURN) {
        AcceptChoice(chooser, dialog);
        return true;
    }
    chooser.InvalidateSelection(dialog);
    const int next = chooser.NextItem(key);
    if (next < 0) return false;
    chooser.Select(dialog, next);
    return true;
}

template <typename Chooser>
void StylusPress(Chooser& chooser, HWND dialog, int x, int y) {
    const int item = chooser.ItemAt(x, y);
    if (item >= 0 && item != chooser.selected) chooser.Select(dialog, item);
}

// A tap, pressed and released on one item, so selects it and accepts it.
template <typename Chooser>
void StylusRelease(Chooser& chooser, HWND dialog, int x, int y) {
    const int item = chooser.ItemAt(x, y);
    if (item < 0) return;
    if (item == chooser.selected) {
        AcceptChoice(chooser, dialog);
    } else {
        chooser.Select(dialog, item);
    }
}

template <typename Chooser>
INT_PTR ChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const ChooserKind& kind = Chooser::kKind;
    if (message == WM_INITDIALOG) {
        Chooser* opened = reinterpret_cast<Chooser*>(lParam);
        g_activeChooser<Chooser> = opened;
        g_chooserDialog = dialog;
        if (!opened || !SetUpFullScreenDialog(dialog, kind.softKeyBar, kind.title, false)) {
            EndDialog(dialog, -1);
        } else {
            opened->SetUp(dialog);
        }
        return TRUE;
    }
    Chooser* chooser = g_activeChooser<Chooser>;
    if (!chooser) return FALSE;
    if (message == kind.moveMessage) return MoveHighlight(*chooser, dialog, static_cast<int>(wParam)) ? TRUE : FALSE;

    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        chooser->Draw(dc);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_GETDLGCODE:
        return IsDialogCodeQueryFor(lParam, kind.keys, kind.keyCount) ? DLGC_WANTARROWS : 0;
    case WM_COMMAND:
        if (IsChooserDone(wParam)) chooser->KeepChoice();
        return EndChooserOnSoftKey(dialog, wParam) ? TRUE : FALSE;
    case WM_LBUTTONDOWN:
        StylusPress(*chooser, dialog, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return TRUE;
    case WM_LBUTTONUP:
        StylusRelease(*chooser, dialog, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return TRUE;
    default:
        return chooser->HandleMessage(dialog, message, wParam) ? TRUE : FALSE;
    }
}

// DoModal of a chooser.
template <typename Chooser>
int RunChooser(Chooser& chooser) {
    const INT_PTR result =
        RunDialogTemplate(Chooser::kKind.dialogTemplate, chooser.owner, ChooserProc<Chooser>, &chooser);
    g_activeChooser<Chooser> = nullptr;
    g_chooserDialog = nullptr;
    return ChooserResult(result);
}
