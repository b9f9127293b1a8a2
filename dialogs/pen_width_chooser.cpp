#include "dialogs/pen_width_chooser.h"

#include <new>

#include "dialogs/modal_dialog.h"
#include "resources/resource_ids.h"
#include "shared/dialog_helpers.h"
#include "shared/instance.h"

namespace {

// One chooser runs at a time; its dialog procedure finds it here.
CPenWidthChooser* g_activeChooser = nullptr;

int StartingRow(int initialWidth) {
    if (initialWidth < 1) return 0;
    if (initialWidth > CPenWidthChooser::kRowCount) return CPenWidthChooser::kRowCount - 1;
    return initialWidth - 1;
}

INT_PTR PenWidthChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        g_activeChooser = reinterpret_cast<CPenWidthChooser*>(lParam);
        if (!g_activeChooser || !g_activeChooser->SetUp(dialog)) EndDialog(dialog, -1);
        return TRUE;
    }
    CPenWidthChooser* chooser = g_activeChooser;
    if (!chooser) return FALSE;

    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        chooser->Draw(dc);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_GETDLGCODE: {
        static constexpr int kKeys[] = {VK_UP, VK_DOWN, VK_RETURN};
        return IsDialogCodeQueryFor(lParam, kKeys, 3) ? DLGC_WANTARROWS : 0;
    }
    case WM_KEYDOWN:
        return chooser->KeyDown(dialog, static_cast<int>(wParam)) ? TRUE : FALSE;
    case WM_VSCROLL:
        chooser->Scroll(dialog, wParam);
        return TRUE;
    case WM_COMMAND:
        if (IsChooserDone(wParam)) chooser->width = chooser->selected + 1;
        return EndChooserOnSoftKey(dialog, wParam) ? TRUE : FALSE;
    case WM_LBUTTONDOWN:
        chooser->StylusDown(dialog, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return TRUE;
    case WM_LBUTTONUP:
        chooser->StylusUp(dialog, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

CPenWidthChooser::CPenWidthChooser(HWND owner, int initialWidth)
    : owner(owner),
      font(nullptr),
      rowRects(nullptr),
      width(initialWidth),
      selected(StartingRow(initialWidth)),
      scrollY(0) {
    font = CreatePointFont(ScreenPixelsPerInch(owner), u"Nina", 8, FW_NORMAL);
    rowRects = new (std::nothrow) RECT[kRowCount]();
}

CPenWidthChooser::~CPenWidthChooser() {
    if (font) DeleteObject(font);
    delete[] rowRects;
}

int CPenWidthChooser::DoModal() {
    if (!rowRects) return -1;
    INT_PTR result = RunDialogTemplate(kPenWidthChooserTemplate, owner, PenWidthChooserProc, this);
    g_activeChooser = nullptr;
    if (result == 0) return 0;
    if (result == 1) return 1;
    return -1;
}

bool CPenWidthChooser::SetUp(HWND dialog) {
    if (!InitSoftKeyDialog(dialog, g_instance, kPenWidthChooserBar,
                           SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN, false)) {
        return false;
    }
    SetWindowTextW(dialog, u"Choose Pen Width");

    RECT client;
    GetClientRect(dialog, &client);
    Layout(client, FontHeightIn(dialog, font));
    KeepSelectedInView(dialog);
    return true;
}

void CPenWidthChooser::Layout(const RECT& client, int fontHeight) {
    const int clientWidth = client.right - client.left + 1;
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
    if (row.bottom + margin - wanted > client.bottom) wanted = row.bottom + margin - client.bottom;
    if (row.top - margin - wanted < client.top) wanted = row.top - margin - client.top;
    SCROLLINFO info = {sizeof(SCROLLINFO), SIF_ALL, 0, contentHeight - 1, static_cast<UINT>(page > 0 ? page : 0),
                       wanted, 0};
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
        SIZE labelSize = {};
        GetTextExtentPoint32W(dc, label, lstrlenW(label), &labelSize);
        SetTextColor(dc, previousColor);
        SetBkMode(dc, previousMode);
        if (previousFont) SelectObject(dc, previousFont);

        const int middle = (row.top + row.bottom) / 2;
        HGDIOBJ previousBrush = SelectObject(dc, black);
        HGDIOBJ previousPen = SelectObject(dc, blackPen);
        Rectangle(dc, row.left, middle - (lineWidth - 1) / 2, row.right - labelSize.cx, middle + lineWidth / 2 + 1);
        SelectObject(dc, previousPen);
        SelectObject(dc, previousBrush);
    }
}

int CPenWidthChooser::RowAt(int x, int y) const {
    for (int i = 0; i < kRowCount; ++i) {
        const RECT row = ShownRow(i);
        if (row.left <= x && x < row.right && row.top <= y && y < row.bottom) return i;
    }
    return -1;
}

bool CPenWidthChooser::KeyDown(HWND dialog, int key) {
    InvalidateRect(dialog, nullptr, TRUE);
    switch (key) {
    case VK_RETURN:
        PostMessageW(dialog, WM_COMMAND, kDoneCommand, 0);
        return true;
    case VK_UP:
        selected = (selected + kRowCount - 1) % kRowCount;
        KeepSelectedInView(dialog);
        return true;
    case VK_DOWN:
        selected = (selected + 1) % kRowCount;
        KeepSelectedInView(dialog);
        return true;
    default:
        return false;
    }
}

void CPenWidthChooser::StylusDown(HWND dialog, int x, int y) {
    int row = RowAt(x, y);
    if (row < 0 || row == selected) return;
    selected = row;
    KeepSelectedInView(dialog);
    InvalidateRect(dialog, nullptr, TRUE);
}

void CPenWidthChooser::StylusUp(HWND dialog, int x, int y) {
    int row = RowAt(x, y);
    if (row < 0) return;
    if (row == selected) {
        KeyDown(dialog, VK_RETURN);
    } else {
        selected = row;
        KeepSelectedInView(dialog);
        InvalidateRect(dialog, nullptr, TRUE);
    }
}
