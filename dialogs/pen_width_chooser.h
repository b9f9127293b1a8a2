// The full-screen pen width chooser: eight rows, 1 px to 8 px, each a black
// sample line of that thickness and its label. Up and Down move the
// highlight; Enter, Done or a tap on the highlighted row accept.
#pragma once

#include "platform/windows.h"

struct ChooserKind;

class CPenWidthChooser {
public:
    static constexpr int kRowCount = 8;

    // A width outside 1 to 8 starts on the nearest row.
    CPenWidthChooser(HWND owner, int initialWidth);
    virtual ~CPenWidthChooser();
    CPenWidthChooser(const CPenWidthChooser&) = delete;
    CPenWidthChooser& operator=(const CPenWidthChooser&) = delete;

    // 0 Done (`width` holds the choice), 1 Cancel, -1 when it cannot run.
    int DoModal();

    // The chooser's part of the mechanism that dialogs/chooser_dialog.h
    // describes, and the steps of the running dialog, callable on their own.
    static const ChooserKind kKind;
    void SetUp(HWND dialog);
    // Rows of fontHeight-pixel text (at least 8) laid out in `client`.
    void Layout(const RECT& client, int fontHeight);
    // Scrolls, when the rows are taller than the screen, so that the
    // highlighted row is whole in view, and shows the scroll bar.
    void KeepSelectedInView(HWND dialog);
    // A row or a page, as a WM_VSCROLL request asks; the highlight stays.
    void Scroll(HWND dialog, WPARAM request);
    // Row i where it shows in the client area, scrolled.
    RECT ShownRow(int i) const;
    void Draw(HDC dc);
    // The row shown at a client point, or -1.
    int ItemAt(int x, int y) const;
    // Up and down wrap from the first row to the last and back.
    int NextItem(int key) const;
    void Select(HWND dialog, int row);
    // The whole window: a move may scroll the list.
    void InvalidateSelection(HWND dialog);
    void KeepChoice();
    bool HandleMessage(HWND dialog, UINT message, WPARAM wParam);

    HWND owner;
    HFONT font;
    RECT rowRects[kRowCount];
    int width;
    int selected;
    int scrollY;  // how far the rows are scrolled up, in pixels
};
