// The full-screen colour chooser: 234 colours in a grid of 18 columns and
// 13 rows with an information bar showing the framed colour's components.
// The frame follows key releases and taps; Enter, Done or a tap on the
// framed cell accept.
#pragma once

#include "platform/windows.h"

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

    // The steps of the running dialog, callable on their own.
    bool SetUp(HWND dialog);
    void FillPalette();
    // The cell of that colour, else the one nearest to it (lowest index on ties).
    int NearestCell(COLORREF target) const;
    // Lays the grid out in `client` and draws it in advance, compatible with dc.
    void Layout(HDC dc, const RECT& client);
    void Draw(HDC dc);
    // Frame area: the cell grown by the two rings of the selection frame.
    RECT FrameArea(int cell) const;
    int CellAt(int x, int y) const;
    bool KeyUp(HWND dialog, int key);
    void StylusDown(HWND dialog, int x, int y);
    void StylusUp(HWND dialog, int x, int y);

    HWND owner;
    HFONT font;
    // The information text's font: none while the text fits in `font`,
    // otherwise a smaller size of the same face, made by the layout.
    HFONT infoFont;
    RECT* cellRects;
    COLORREF* palette;
    RECT infoRect;
    HBITMAP gridBitmap;
    COLORREF color;
    int selected;
    POINT gridOrigin;

private:
    void LayoutWindow(HWND dialog);
    void FitInfoFont(HDC dc);
    void MoveSelection(HWND dialog, int cell);
    void InvalidateSelection(HWND dialog);
};

// How light a colour looks, 0 to 255: the chooser writes white on colours
// of 128 or less and rings the frame in white below 128.
double ColorBrightness(COLORREF color);
