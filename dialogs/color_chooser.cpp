/*
 * Lets the user pick a colour from a grid of cells that is painted once into a bitmap and copied
 * to the screen at each paint, with the selection frame and the information bar drawn over it.
 * SetUp comes first: it fills the palette, frames the cell nearest to `color` and runs the layout,
 * whose rectangles drawing, hit testing and invalidation all read. `selected` ties the parts
 * together: keys and taps change it through Select, and KeepChoice turns it back into a colour. A
 * change of size repeats the layout alone.
 */
#include "dialogs/color_chooser.h"

#include <iterator>

#include "dialogs/chooser_dialog.h"
#include "resources/resource_ids.h"

namespace {

constexpr int kPaletteRows = 12;
constexpr COLORREF kGridBackground = RGB(216, 216, 216);
constexpr WCHAR kWidestInfo[] = u"Red: 255, Green: 255, Blue: 255";
constexpr int kInfoTextMargin = 2;      // pixels between the text and the bar's outline
constexpr int kSmallestInfoHeight = 6;  // pixels; below this no text is readable anyway

constexpr COLORREF kFixedColors[CColorChooser::kColumns] = {
    RGB(0, 0, 0),   RGB(255, 255, 255), RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 255, 255),
    RGB(0, 0, 255), RGB(255, 0, 255),   RGB(128, 0, 0),     RGB(128, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 128),
    RGB(0, 0, 128), RGB(128, 0, 128),   RGB(224, 224, 224), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
};

constexpr int kGridKeys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_RETURN};

RECT Grown(RECT rect, int by) { return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by}; }

void FillWith(HDC dc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

}  // namespace

// The frame moves once a key press, on its release.
const ChooserKind CColorChooser::kKind = {kColorChooserTemplate, kColorChooserBar, u"Choose Color", WM_KEYUP, kGridKeys,
                                          std::size(kGridKeys)};

// The weights add up to 1, so black gives 0 and white 255. Pure green gives about 150 and gets
// black text; pure red gives about 77 and gets white text and the white ring.
double ColorBrightness(COLORREF color) {
    return 0.59 * static_cast<double>(GetGValue(color)) + 0.11 * static_cast<double>(GetBValue(color)) +
           0.3 * static_cast<double>(GetRValue(color));
}

CColorChooser::CColorChooser(HWND owner, COLORREF initialColor)
    : owner(owner),
      font(nullptr),
      infoFont(nullptr),
      cellRects{},
      palette{},
      infoRect{},
      gridBitmap(nullptr),
      color(initialColor),
      selected(0),
      gridOrigin{} {
    font = CreateDialogFont(owner, u"Tahoma", 12);
}

CColorChooser::~CColorChooser() {
    if (font) DeleteObject(font);
    if (infoFont) DeleteObject(infoFont);
    if (gridBitmap) DeleteObject(gridBitmap);
}

int CColorChooser::DoModal() { return RunChooser(*this); }

void CColorChooser::SetUp(HWND dialog) {
    FillPalette();
    selected = NearestCell(color);
    LayoutWindow(dialog);
}

void CColorChooser::FillPalette() {
    for (int r = 0; r < kPaletteRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // Each block of 6 by 6 cells has one green level, with red growing to the right and
            // blue downwards. Row 7, column 8 gives red 51 * 2 = 102, green 51 * (1 + 3) = 204 and
            // blue 51 * 1 = 51.
            palette[r * kColumns + c] = RGB(51 * (c % 6), 51 * ((c / 6) + 3 * (r / 6)), 51 * (r % 6));
        }
    }
    // Some of these repeat colours from the rows above: black is both cell 0 and cell 216, and
    // NearestCell finds cell 0.
    for (int c = 0; c < kColumns; ++c) palette[kPaletteRows * kColumns + c] = kFixedColors[c];
}

int CColorChooser::NearestCell(COLORREF target) const {
    int best = 0;
    // A negative distance means that no cell has been measured yet, so the first cell is taken
    // whatever its distance.
    long bestDistance = -1;
    for (int i = 0; i < kCellCount; ++i) {
        long dr = static_cast<long>(GetRValue(palette[i])) - GetRValue(target);
        long dg = static_cast<long>(GetGValue(palette[i])) - GetGValue(target);
        long db = static_cast<long>(GetBValue(palette[i])) - GetBValue(target);
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void CColorChooser::LayoutWindow(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    HDC dc = GetDC(dialog);
    Layout(dc, client);
    ReleaseDC(dialog, dc);
}

void CColorChooser::Layout(HDC dc, const RECT& client) {
    const int left = client.left, top = client.top, right = client.right, bottom = client.bottom;
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    // A client area 240 pixels wide counts as 241 here: the cells are 13 wide with 7 left over, so
    // the grid starts at 3. Cell 0 then spans x 4 to 16 and cell 1 starts at 17, which leaves a
    // line of background between them.
    const int cellWidth = width / kColumns;
    // The grid takes 13 of these 17 parts of the height; the rest stays free below it, where the
    // information bar lies.
    const int cellHeight = height / 17;
    const int offsetX = left + (width % kColumns) / 2;
    const int offsetY = top + (height % 17) / 2;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            cellRects[r * kColumns + c] = {offsetX + c * cellWidth + 1, offsetY + r * cellHeight + 1,
                                           offsetX + (c + 1) * cellWidth, offsetY + (r + 1) * cellHeight};
        }
    }

    TEXTMETRICW metrics = {};
    HGDIOBJ previousFont = font ? SelectObject(dc, font) : nullptr;
    GetTextMetricsW(dc, &metrics);
    if (previousFont) SelectObject(dc, previousFont);
    const int textHeight = metrics.tmHeight;
    infoRect = {left, bottom - textHeight - 3, right, bottom};
    // This reads the width of infoRect, so it has to follow the line that sets it.
    FitInfoFont(dc);

    if (gridBitmap) DeleteObject(gridBitmap);
    gridOrigin = {left, top};
    const int gridHeight = height - textHeight;
    // The bitmap is made from dc, not from the memory context, whose initial bitmap is monochrome.
    // Without a bitmap Draw leaves out the grid and still draws the frame and the bar.
    gridBitmap = gridHeight > 0 ? CreateCompatibleBitmap(dc, width, gridHeight) : nullptr;
    if (!gridBitmap) return;

    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previousBitmap = SelectObject(memory, gridBitmap);
    HBRUSH background = CreateSolidBrush(kGridBackground);
    HGDIOBJ previousBrush = SelectObject(memory, background);
    HGDIOBJ previousPen = SelectObject(memory, GetStockObject(BLACK_PEN));
    Rectangle(memory, 0, 0, right - left, bottom - textHeight - top);
    // The brush must be out of the context before it is deleted.
    SelectObject(memory, previousPen);
    SelectObject(memory, previousBrush);
    DeleteObject(background);
    for (int i = 0; i < kCellCount; ++i) {
        RECT cell = cellRects[i];
        // Cell rectangles are in client coordinates, while the bitmap starts at 0, 0.
        cell = {cell.left - left, cell.top - top, cell.right - left, cell.bottom - top};
        FillWith(memory, cell, palette[i]);
    }
    // A bitmap can be selected into only one context at a time, so it is released here for Draw to
    // select.
    SelectObject(memory, previousBitmap);
    DeleteDC(memory);
}

// The widest information text: the one every size is measured with, so the
// size stays put while the frame moves.
void CColorChooser::FitInfoFont(HDC dc) {
    if (infoFont) DeleteObject(infoFont);
    infoFont = nullptr;
    LOGFONTW logFont = {};
    if (!font || !GetObjectW(font, sizeof(logFont), &logFont)) return;
    const int room = infoRect.right - infoRect.left - 2 * kInfoTextMargin;
    auto fits = [&](HFONT candidate) {
        HGDIOBJ previous = SelectObject(dc, candidate);
        SIZE size = {};
        GetTextExtentPoint32W(dc, kWidestInfo, lstrlenW(kWidestInfo), &size);
        SelectObject(dc, previous);
        return size.cx <= room;
    };
    if (fits(font)) return;
    // A negative lfHeight is a character height in pixels: from -16 the loop tries 15, 14 and so
    // on down to the smallest, which is taken even if the text is still too wide. If no font can
    // be made, infoFont stays null and Draw uses `font`.
    for (int height = -logFont.lfHeight - 1; height >= kSmallestInfoHeight; --height) {
        logFont.lfHeight = -height;
        HFONT smaller = CreateFontIndirectW(&logFont);
        if (!smaller) return;
        if (fits(smaller) || height == kSmallestInfoHeight) {
            infoFont = smaller;
            return;
        }
        DeleteObject(smaller);
    }
}

void CColorChooser::Draw(HDC dc) {
    if (gridBitmap) {
        BITMAP info = {};
        GetObjectW(gridBitmap, sizeof(info), &info);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ previousBitmap = SelectObject(memory, gridBitmap);
        // Copying the whole grid also wipes the previous frame, whose rings reach over the gaps
        // between cells.
        BitBlt(dc, gridOrigin.x, gridOrigin.y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previousBitmap);
        DeleteDC(memory);
    }

    const COLORREF chosen = palette[selected];
    const double brightness = ColorBrightness(chosen);
    RECT frame = cellRects[selected];
    // A black ring alone would be lost against a dark cell, so a white one goes between them. The
    // black ring then lies 2 pixels out instead of 1, which is why FrameArea grows the cell by 2.
    if (brightness < 128) {
        frame = Grown(frame, 1);
        FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    frame = Grown(frame, 1);
    FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

    FillWith(dc, infoRect, chosen);
    FrameRect(dc, &infoRect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    WCHAR text[64];
    wsprintfW(text, u"Red: %d, Green: %d, Blue: %d", GetRValue(chosen), GetGValue(chosen), GetBValue(chosen));
    HFONT textFont = infoFont ? infoFont : font;
    HGDIOBJ previousFont = textFont ? SelectObject(dc, textFont) : nullptr;
    int previousMode = SetBkMode(dc, TRANSPARENT);
    COLORREF previousColor = SetTextColor(dc, brightness > 128 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    RECT textRect = infoRect;
    DrawTextW(dc, text, -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, previousColor);
    SetBkMode(dc, previousMode);
    if (previousFont) SelectObject(dc, previousFont);
}

RECT CColorChooser::FrameArea(int cell) const { return Grown(cellRects[cell], 2); }

int CColorChooser::ItemAt(int x, int y) const { return RectangleAt(cellRects, kCellCount, x, y); }

int CColorChooser::NextItem(int key) const {
    const int column = selected % kColumns;
    switch (key) {
    case VK_LEFT:
        return column == 0 ? selected + kColumns - 1 : selected - 1;
    case VK_RIGHT:
        return column == kColumns - 1 ? selected - (kColumns - 1) : selected + 1;
    case VK_UP:
        // Adding kCellCount first keeps the dividend from going negative: up from cell 5 gives (5
        // + 234 - 18) % 234 = 221, the same column in the last row.
        return (selected + kCellCount - kColumns) % kCellCount;
    case VK_DOWN:
        return (selected + kColumns) % kCellCount;
    default:
        return -1;
    }
}

void CColorChooser::InvalidateSelection(HWND dialog) {
    RECT frame = FrameArea(selected);
    InvalidateRect(dialog, &frame, FALSE);
    InvalidateRect(dialog, &infoRect, FALSE);
}

// The first call marks the old cell's frame and the second the new one's, so `selected` has to
// change between them.
void CColorChooser::Select(HWND dialog, int cell) {
    InvalidateSelection(dialog);
    selected = cell;
    InvalidateSelection(dialog);
}

// Runs for Done only, so after Cancel `color` is still the initial colour. If that colour is not
// in the palette, Done replaces it with the nearest one even when the frame was never moved.
void CColorChooser::KeepChoice() { color = palette[selected]; }

bool CColorChooser::HandleMessage(HWND dialog, UINT message, WPARAM) {
    if (message != WM_SIZE) return false;
    LayoutWindow(dialog);
    return true;
}
