/*
 * Lets the user pick a line width from a scrolling list of sample lines. Rows are laid out in
 * unscrolled client coordinates; scrollY is subtracted to draw them and added back to find the row
 * under a point. Moving the highlight changes selected alone, and KeepChoice turns it into width.
 * SetUp has to come before drawing, scrolling or hit-testing, since the row rectangles are all
 * zero until Layout fills them.
 */
#include "dialogs/pen_width_chooser.h"

#include <iterator>

#include "dialogs/chooser_dialog.h"
#include "dialogs/modal_dialog.h"
#include "resources/resource_ids.h"

namespace {

constexpr int kListKeys[] = {VK_UP, VK_DOWN, VK_RETURN};

// Rows count from 0: width 3 starts on row 2, 0 on row 0 and 12 on row 7.
int StartingRow(int initialWidth) {
    if (initialWidth < 1) return 0;
    if (initialWidth > CPenWidthChooser::kRowCount) return CPenWidthChooser::kRowCount - 1;
    return initialWidth - 1;
}

}  // namespace

// Holding a key moves the highlight on at the key repeat rate.
const ChooserKind CPenWidthChooser::kKind = {
    kPenWidthChooserTemplate, kPenWidthChooserBar, u"Choose Pen Width", WM_KEYDOWN, kListKeys, std::size(kListKeys)};

// The width is stored as given, so 12 stays 12 until KeepChoice replaces it, though the highlight
// starts on row 7.
CPenWidthChooser::CPenWidthChooser(HWND owner, int initialWidth)
    : owner(owner), font(nullptr), rowRects{}, width(initialWidth), selected(StartingRow(initialWidth)), scrollY(0) {
    font = CreateDialogFont(owner, u"Nina", 8);
}

CPenWidthChooser::~CPenWidthChooser() {
    if (font) DeleteObject(font);
}

int CPenWidthChooser::DoModal() { return RunChooser(*this); }

void CPenWidthChooser::SetUp(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    // Layout goes first because KeepSelectedInView measures the rows it places.
    Layout(client, FontHeightIn(dialog, font));
    KeepSelectedInView(dialog);
}

void CPenWidthChooser::Layout(const RECT& client, int fontHeight) {
    const int clientWidth = client.right - client.left + 1;
    // A 12-pixel font gives rows 18 high and, with the gap of 4, 22 apart; with 1-pixel borders
    // the last row spans 158 to 176.
    const int rowHeight = (fontHeight < 8 ? 8 : fontHeight) + 6;
    const int left = client.left + clientWidth / 4;
    const int top = client.top + 4 * GetSystemMetrics(SM_CYBORDER);
    const int rowWidth = clientWidth / 2;
    for (int i = 0; i < kRowCount; ++i) {
        const int rowTop = top + i * (rowHeight + 4);
        rowRects[i] = {left, rowTop, left + rowWidth, rowTop + rowHeight};
    }
}

void CPenWidthChooser::KeepSelectedInView(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    const int page = client.bottom - client.top;
    // The margin above the first row is kept below the last one too.
    const int margin = rowRects[0].top - client.top;
    const int contentHeight = rowRects[kRowCount - 1].bottom - client.top + margin;
    const RECT& row = rowRects[selected];
    int wanted = scrollY;
    // The top edge is tested second, so it wins when the window is too short for the whole row. In
    // a client area 100 high, a last row ending at 176 with a margin of 4 needs a scroll of 80.
    if (row.bottom + margin - wanted > client.bottom) wanted = row.bottom + margin - client.bottom;
    if (row.top - margin - wanted < client.top) wanted = row.top - margin - client.top;
    // The range's end is inclusive, hence the - 1. The position is read back because the system
    // limits it to the range less the page.
    SCROLLINFO info = {
        sizeof(SCROLLINFO), SIF_ALL, 0, contentHeight - 1, static_cast<UINT>(page > 0 ? page : 0), wanted, 0};
    scrollY = SetScrollInfo(dialog, SB_VERT, &info, TRUE);
}

void CPenWidthChooser::Scroll(HWND dialog, WPARAM request) {
    const int rowPitch = rowRects[1].top - rowRects[0].top;
    const int now = ScrollForBar(dialog, request, scrollY, rowPitch);
    if (now != scrollY) {
        scrollY = now;
        InvalidateRect(dialog, nullptr, TRUE);
    }
}

RECT CPenWidthChooser::ShownRow(int i) const {
    RECT row = rowRects[i];
    row.top -= scrollY;
    row.bottom -= scrollY;
    return row;
}

void CPenWidthChooser::Draw(HDC dc) {
    // The highlight is painted first so that the sample and label land on top of it.
    RECT highlight = ShownRow(selected);
    highlight.left -= 5;
    highlight.right += 5;
    FillRect(dc, &highlight, GetSysColorBrush(COLOR_ACTIVECAPTION));

    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    HPEN blackPen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    for (int i = 0; i < kRowCount; ++i) {
        RECT row = ShownRow(i);
        const int lineWidth = i + 1;
        WCHAR label[16];
        wsprintfW(label, u"%d px", lineWidth);

        HGDIOBJ previousFont = font ? SelectObject(dc, font) : nullptr;
        int previousMode = SetBkMode(dc, TRANSPARENT);
        COLORREF previousColor = SetTextColor(dc, RGB(0, 0, 0));
        RECT textRect = row;
        DrawTextW(dc, label, -1, &textRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        // Measured while the label's font is still selected, since the sample line must stop where
        // the right-aligned label begins.
        SIZE labelSize = {};
        GetTextExtentPoint32W(dc, label, lstrlenW(label), &labelSize);
        SetTextColor(dc, previousColor);
        SetBkMode(dc, previousMode);
        if (previousFont) SelectObject(dc, previousFont);

        const int middle = (row.top + row.bottom) / 2;
        HGDIOBJ previousBrush = SelectObject(dc, black);
        HGDIOBJ previousPen = SelectObject(dc, blackPen);
        // Rectangle leaves out its right and bottom edges, hence the + 1: width 4 covers middle -
        // 1 to middle + 2, exactly four pixel rows.
        Rectangle(dc, row.left, middle - (lineWidth - 1) / 2, row.right - labelSize.cx, middle + lineWidth / 2 + 1);
        SelectObject(dc, previousPen);
        SelectObject(dc, previousBrush);
    }
}

int CPenWidthChooser::ItemAt(int x, int y) const { return RectangleAt(rowRects, kRowCount, x, y + scrollY); }

int CPenWidthChooser::NextItem(int key) const {
    switch (key) {
    case VK_UP:
        // Adding kRowCount first keeps the remainder from going negative: row 0 goes to 7.
        return (selected + kRowCount - 1) % kRowCount;
    case VK_DOWN:
        return (selected + 1) % kRowCount;
    default:
        // VK_RETURN is among kListKeys but moves nothing, so it ends here with -1, which is no
        // row.
        return -1;
    }
}

void CPenWidthChooser::Select(HWND dialog, int row) {
    // Set before the scroll is worked out, which reads the new row from selected.
    selected = row;
    KeepSelectedInView(dialog);
    InvalidateSelection(dialog);
}

void CPenWidthChooser::InvalidateSelection(HWND dialog) { InvalidateRect(dialog, nullptr, TRUE); }

void CPenWidthChooser::KeepChoice() { width = selected + 1; }

bool CPenWidthChooser::HandleMessage(HWND dialog, UINT message, WPARAM wParam) {
    if (message != WM_VSCROLL) return false;
    Scroll(dialog, wParam);
    return true;
}
