// The full-screen colour chooser: 234 colours in a grid of 18 columns and
// 13 rows with an information bar showing the framed colour's components.
// The frame follows key releases and taps; Enter, Done or a tap on the
// framed cell accept.
#pragma once

#include "platform/windows.h"

struct ChooserKind;

class CColorChooser {
public:
    static constexpr int kColumns = 18;
    static constexpr int kRows = 13;
    static constexpr int kCellCount = kColumns * kRows;

    CColorChooser(HWND owner, COLORREF initialColor);
    virtual ~CColorChooser();
    CColorChooser(const CColorChooser&) = delete;
    CColorChooser& operator=(const CColorChooser&) = delete;

    // 0 Done (`color` holds the choice), 1 Cancel, -1 when it cannot run.
    int DoModal();

    // The chooser's part of the mechanism that dialogs/chooser_dialog.h
    // describes, and the steps of the running dialog, callable on their own.
    static const ChooserKind kKind;
    void SetUp(HWND dialog);
    void FillPalette();
    // The cell of that colour, else the one nearest to it (lowest index on ties).
    int NearestCell(COLORREF target) const;
    // Lays the grid out in `client` and draws it in advance, compatible with dc.
    void Layout(HDC dc, const RECT& client);
    void Draw(HDC dc);
    // Frame area: the cell grown by the two rings of the selection frame.
    RECT FrameArea(int cell) const;
    int ItemAt(int x, int y) const;
    // Left and right wrap within the row, up and down from the first row to
    // the last and back.
    int NextItem(int key) const;
    void Select(HWND dialog, int cell);
    // The frame area and the information bar.
    void InvalidateSelection(HWND dialog);
    void KeepChoice();
    bool HandleMessage(HWND dialog, UINT message, WPARAM wParam);

    HWND owner;
    HFONT font;
    // The information text's font: none while the text fits in `font`,
    // otherwise a smaller size of the same face, made by the layout.
    HFONT infoFont;
    RECT cellRects[kCellCount];
    COLORREF palette[kCellCount];
    RECT infoRect;
    HBITMAP gridBitmap;
    COLORREF color;
    int selected;
    POINT gridOrigin;

private:
    void LayoutWindow(HWND dialog);
    void FitInfoFont(HDC dc);
};

// How light a colour looks, 0 to 255: the chooser writes white on colours
// of 128 or less and rings the frame in white below 128.
double ColorBrightness(COLORREF color);
