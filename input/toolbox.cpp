/*
 * Runs a strip of tool cells that acts as a sliding window over a fixed array of items: cell i
 * shows item firstVisible + i. Adding an item or calling Layout recomputes how many cells fit and
 * where they lie, and Draw and HandleTap both work from those rectangles. Keys, taps and lookups
 * by type all end in Select, which records the choice, scrolls it into view and then calls the
 * item's callback. The strip does not repaint itself, so a caller must draw it again after a
 * change.
 */
#include "input/toolbox.h"

namespace {

constexpr WCHAR kKeypadLabels[CToolbox::kMaxCells] = {u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9'};
// The order must match kCellLetters, because a cell's label and the key that picks it share an
// index.
constexpr WCHAR kKeyboardLabels[CToolbox::kMaxCells] = {u'W', u'E', u'R', u'T', u'Y', u'U', u'I', u'O', u'A'};
// Virtual-key codes of the letter that picks each cell on a keyboard.
constexpr int kCellLetters[CToolbox::kMaxCells] = {87, 69, 82, 84, 89, 85, 73, 79, 65};
constexpr int kScrollLeftLetter = 81;   // Q
constexpr int kScrollRightLetter = 80;  // P

// A failed query counts as not being a Pocket PC, which leaves the labels showing.
bool ReadsPocketPC() {
    WCHAR type[32] = {};  // 64 bytes
    if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof type, type, 0)) return false;
    // Guarantees a terminator within the buffer, whatever the call wrote.
    type[31] = 0;
    return wcsncmp16(type, u"PocketPC", 32) == 0;
}

// A missing key or value, a type other than REG_DWORD, or a zero all mean no keyboard, and so the
// keypad labels.
bool ReadsHasKeyboard() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"\\SOFTWARE\\MICROSOFT\\SHELL", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    const LONG result = RegQueryValueExW(key, u"HasKeyboard", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_DWORD && value != 0;
}

}  // namespace

CToolbox::CToolbox()
    : cellLabels{},
      leftLabel{},
      rightLabel{},
      cellRects{},
      leftArrowRect{},
      rightArrowRect{},
      bounds{},
      leftIcon(nullptr),
      rightIcon(nullptr),
      items{},
      itemCount(0),
      firstVisible(0),
      selectedIndex(0),
      selectedType(0),
      visibleCount(0),
      font(nullptr),
      showLabels(true),
      visible(true) {
    ReadDeviceFacts();
}

// Changing showLabels changes what GetHeight returns, so the strip's height has to be read after
// this call.
void CToolbox::ReadDeviceFacts() {
    showLabels = !ReadsPocketPC();
    const bool keyboard = ReadsHasKeyboard();
    for (int i = 0; i < kMaxCells; ++i) {
        cellLabels[i][0] = keyboard ? kKeyboardLabels[i] : kKeypadLabels[i];
        cellLabels[i][1] = 0;
    }
    leftLabel[0] = keyboard ? u'Q' : u'*';
    leftLabel[1] = 0;
    rightLabel[0] = keyboard ? u'P' : u'#';
    rightLabel[1] = 0;
}

void CToolbox::SetFont(HFONT labelFont) { font = labelFont; }

void CToolbox::SetVisible(bool on) { visible = on; }

// With a 16-pixel icon and a 1-pixel border the icon row takes 16 + 4 = 20, and labels add (16 +
// 3) / 2 = 9, giving 29.
int CToolbox::GetHeight() {
    if (!visible) return 0;
    const int icon = GetSystemMetrics(SM_CXSMICON);
    const int border = GetSystemMetrics(SM_CYBORDER);
    int height = icon + 4 * border;
    if (showLabels) height += (icon + 3 * border) / 2;
    return height;
}

// The extra one in visibleCount + 1 pays for the two scroll cells, each half a cell wide. For a
// strip 240 by 29 with nine items and a minimum cell of 20, all nine fit since 10 * 20 is 200.
// Square cells would need 290, so cell becomes 240 / 10 = 24 and half 12: the cells run from 12 to
// 228 and the right scroll cell from 228 to 240.
void CToolbox::Layout(const RECT& rect) {
    bounds = rect;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int minCell = GetSystemMetrics(SM_CXSMICON) + 4 * GetSystemMetrics(SM_CYBORDER);

    visibleCount = itemCount;
    while (visibleCount > 0 && (visibleCount + 1) * minCell > width) --visibleCount;
    // Nine cells is what the labels and the key map cover.
    if (visibleCount > kMaxCells) visibleCount = kMaxCells;

    int cell = height;
    if ((visibleCount + 1) * height > width) cell = width / (visibleCount + 1);
    // A rectangle with negative width or height would otherwise give cells that run backwards.
    if (cell < 0) cell = 0;
    const int half = cell / 2;

    leftArrowRect = {rect.left, rect.top, rect.left + half, rect.bottom};
    for (int i = 0; i < kMaxCells; ++i) {
        if (i < visibleCount) {
            cellRects[i] = {rect.left + half + i * cell, rect.top, rect.left + half + (i + 1) * cell, rect.bottom};
        } else {
            cellRects[i] = {};
        }
    }
    rightArrowRect = {rect.right - half, rect.top, rect.right, rect.bottom};
}

void CToolbox::SetScrollIcon(HICON icon, int which) {
    if (which == -2) {
        leftIcon = icon;
    } else if (which == -1) {
        rightIcon = icon;
    }
}

// The number of cells depends on itemCount, so the stored bounds are laid out again. Before the
// first Layout they are empty and no cell is visible.
int CToolbox::Append(const ToolboxItem& item) {
    if (itemCount >= kMaxItems) return -1;
    items[itemCount] = item;
    const int index = itemCount++;
    Layout(bounds);
    return index;
}

int CToolbox::AddItem(int type, HICON icon, ToolboxSelectProc onSelect, int userData) {
    return Append({type, icon, onSelect, userData, nullptr, nullptr});
}

int CToolbox::AddCustomItem(int type, ToolboxSelectProc onSelect, int userData, ToolboxDrawProc onDraw,
                            void* drawData) {
    return Append({type, nullptr, onSelect, userData, onDraw, drawData});
}

void CToolbox::DrawCentredIcon(HDC dc, HICON icon, const RECT& cell, int iconRow) {
    // Taking 8 from the middle centres an icon 16 pixels wide; the zero sizes without
    // DI_DEFAULTSIZE draw it at its own size.
    DrawIconEx(dc, (cell.left + cell.right) / 2 - 8, iconRow, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

void CToolbox::DrawLabel(HDC dc, LPCWSTR label, const RECT& cell) {
    // Transparent mode lets the highlight of the selected cell show through behind the letter.
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    RECT rect = cell;
    DrawTextW(dc, label, -1, &rect, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
    SetBkMode(dc, previousMode);
}

void CToolbox::Draw(HDC dc) {
    const int icon = GetSystemMetrics(SM_CXSMICON);
    const int border = GetSystemMetrics(SM_CYBORDER);
    HPEN pen = CreatePen(PS_SOLID, 2 * border, GetSysColor(COLOR_MENUTEXT));
    HGDIOBJ previousPen = SelectObject(dc, pen);
    ::FillRect(dc, &bounds, GetSysColorBrush(COLOR_INACTIVECAPTION));
    // The pen is centred on its line: lines that run half its width inside
    // the top edge keep the strip's drawing inside the strip, where every
    // redraw of the picture above leaves it alone.
    const LONG top = bounds.top + border;
    MoveToEx(dc, bounds.left, top, nullptr);
    LineTo(dc, bounds.right, top);

    const int iconRow = bounds.top + 2 * border;
    HGDIOBJ previousFont = SelectObject(dc, font);
    // A repaint of part of the strip (the cursor icon passing over it) draws
    // only the cells it reaches; their edge lines reach a border further.
    RECT reach = bounds;
    // Narrows reach from the whole strip to the area being repainted.
    GetClipBox(dc, &reach);
    auto reached = [&](const RECT& r) {
        return r.left - 2 * border < reach.right && r.right + 2 * border > reach.left && r.top < reach.bottom &&
               r.bottom > reach.top;
    };
    for (int i = 0; i < visibleCount; ++i) {
        const RECT& cell = cellRects[i];
        if (!reached(cell)) continue;
        // When the selected item is scrolled out of view the difference matches no cell, so
        // nothing is highlighted.
        if (itemCount != 0 && i == selectedIndex - firstVisible) {
            RECT highlight = {cell.left + 1, cell.top + 1, cell.right, cell.bottom};
            ::FillRect(dc, &highlight, GetSysColorBrush(COLOR_ACTIVECAPTION));
        }
        if (firstVisible + i < itemCount) {
            const ToolboxItem* item = &items[firstVisible + i];
            if (item->icon) {
                DrawCentredIcon(dc, item->icon, cell, iconRow);
            } else if (item->onDraw) {
                // A custom item draws in the icon row only, which leaves the label's space below
                // it free.
                RECT area = {cell.left + 1, iconRow, cell.right, iconRow + icon};
                item->onDraw(dc, &area, item->drawData);
            }
            if (showLabels) DrawLabel(dc, cellLabels[i], cell);
        }
        // Neighbouring cells share an edge, so each draws both of its own; a partial repaint may
        // skip the neighbour.
        MoveToEx(dc, cell.right, top, nullptr);
        LineTo(dc, cell.right, cell.bottom);
        MoveToEx(dc, cell.left, top, nullptr);
        LineTo(dc, cell.left, cell.bottom);
    }
    MoveToEx(dc, rightArrowRect.left, top, nullptr);
    LineTo(dc, rightArrowRect.left, rightArrowRect.bottom);
    if (leftIcon && reached(leftArrowRect)) DrawCentredIcon(dc, leftIcon, leftArrowRect, iconRow);
    if (rightIcon && reached(rightArrowRect)) DrawCentredIcon(dc, rightIcon, rightArrowRect, iconRow);
    if (showLabels) {
        if (reached(leftArrowRect)) DrawLabel(dc, leftLabel, leftArrowRect);
        if (reached(rightArrowRect)) DrawLabel(dc, rightLabel, rightArrowRect);
    }
    if (previousFont) SelectObject(dc, previousFont);
    // The pen must be out of the device context before it is deleted.
    SelectObject(dc, previousPen);
    DeleteObject(pen);
}

// The selection and scroll position are updated before the callback, so the callback already sees
// the new state. A result of -1 does not prove that nothing was selected, since an item without a
// callback returns it too.
int CToolbox::Select(int index) {
    if (index < 0 || index >= itemCount) return -1;
    ToolboxItem* item = &items[index];
    selectedIndex = index;
    selectedType = item->type;
    if (index < firstVisible) {
        firstVisible = index;
    } else if (index > firstVisible + visibleCount - 1) {
        // Puts the item in the last cell: with five cells and firstVisible 0, index 7 gives 7 - 5
        // + 1 = 3, showing items 3 to 7.
        firstVisible = index - visibleCount + 1;
    }
    if (!item->onSelect) return -1;
    return item->onSelect(item->userData, index, item);
}

void CToolbox::ScrollLeft() {
    if (firstVisible > 0) --firstVisible;
}

void CToolbox::ScrollRight() {
    // Stops once the last item is in the last cell: twelve items in nine cells scroll no further
    // than 3. The selection stays as it was.
    if (firstVisible < itemCount - visibleCount) ++firstVisible;
}

// Digits and letters both work whichever labels are shown. They count from the first visible cell,
// so '5' with firstVisible at 3 picks item 7. Scrolling returns 0, an unknown key -1.
int CToolbox::HandleKey(int key) {
    if (key >= '1' && key <= '9') return Select(firstVisible + (key - '1'));
    for (int i = 0; i < kMaxCells; ++i) {
        if (key == kCellLetters[i]) return Select(firstVisible + i);
    }
    if (key == kScrollLeftLetter || key == VK_F8) {
        ScrollLeft();
        return 0;
    }
    if (key == kScrollRightLetter || key == VK_F9) {
        ScrollRight();
        return 0;
    }
    return -1;
}

// Picks the first item of that type and runs its callback, just as a key or tap would.
int CToolbox::SelectType(int type) {
    for (int i = 0; i < itemCount; ++i) {
        if (items[i].type == type) return Select(i);
    }
    return -1;
}

// Only x is tested, so the caller must already know that the tap is on the strip. The comparisons
// are strict: a tap exactly on an edge line hits neither neighbour, and one in the gap before the
// right scroll cell returns 0.
int CToolbox::HandleTap(int x) {
    for (int i = 0; i < visibleCount; ++i) {
        if (x > cellRects[i].left && x < cellRects[i].right) {
            Select(firstVisible + i);
            return 1;
        }
    }
    if (x > leftArrowRect.left && x < leftArrowRect.right) {
        ScrollLeft();
        return 1;
    }
    if (x > rightArrowRect.left && x < rightArrowRect.right) {
        ScrollRight();
        return 1;
    }
    return 0;
}

int CToolbox::GetSelectedType() { return selectedType; }
