// The strip along the bottom of the main window: numbered cells for the
// tools, the colour and the pen width, with scroll cells at both ends. The
// type of its selected item is the editor's current tool.
#pragma once

#include "platform/windows.h"

enum ToolType : int {
    kToolSelection = 0,
    kToolPen = 1,
    kToolEraser = 2,
    kToolColour = 3,
    kToolPenWidth = 4,
};

struct ToolboxItem;
typedef int (*ToolboxSelectProc)(int userData, int index, ToolboxItem* item);
typedef int (*ToolboxDrawProc)(HDC dc, const RECT* rect, void* drawData);

struct ToolboxItem {
    int type;
    HICON icon;
    ToolboxSelectProc onSelect;
    int userData;
    ToolboxDrawProc onDraw;
    void* drawData;
};

class CToolbox {
public:
    static constexpr int kMaxCells = 9;
    static constexpr int kMaxItems = 19;

    CToolbox();
    virtual ~CToolbox() = default;
    CToolbox(const CToolbox&) = delete;
    CToolbox& operator=(const CToolbox&) = delete;

    // Chooses the label set and whether labels show from the platform type
    // and the "HasKeyboard" setting. The constructor does it; the editor
    // does it again at layout, since the global editor is built before the
    // device is there to ask.
    void ReadDeviceFacts();
    void SetFont(HFONT labelFont);
    void SetVisible(bool on);
    int GetHeight();
    void Layout(const RECT& rect);
    // which: -2 the left scroll cell, -1 the right one.
    void SetScrollIcon(HICON icon, int which);
    // The new item's index, or -1 when the toolbox is full.
    int AddItem(int type, HICON icon, ToolboxSelectProc onSelect, int userData);
    int AddCustomItem(int type, ToolboxSelectProc onSelect, int userData, ToolboxDrawProc onDraw, void* drawData);
    void Draw(HDC dc);
    // The item's onSelect result; -1 for a bad index or an item without one.
    int Select(int index);
    int HandleKey(int key);
    int SelectType(int type);
    // 1 when x hit a cell or a scroll cell.
    int HandleTap(int x);
    int GetSelectedType();

    WCHAR cellLabels[kMaxCells][2];
    WCHAR leftLabel[2];
    WCHAR rightLabel[2];
    RECT cellRects[kMaxCells];
    RECT leftArrowRect;
    RECT rightArrowRect;
    RECT bounds;
    HICON leftIcon;
    HICON rightIcon;
    ToolboxItem items[kMaxItems + 1];
    int itemCount;
    int firstVisible;
    int selectedIndex;
    int selectedType;
    int visibleCount;
    HFONT font;
    bool showLabels;
    bool visible;

private:
    int Append(const ToolboxItem& item);
    void ScrollLeft();
    void ScrollRight();
    void DrawCentredIcon(HDC dc, HICON icon, const RECT& cell, int iconRow);
    void DrawLabel(HDC dc, LPCWSTR label, const RECT& cell);
};
