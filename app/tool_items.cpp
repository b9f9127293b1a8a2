#include "app/tool_items.h"

#include "app/globals.h"
#include "dialogs/color_chooser.h"
#include "dialogs/pen_width_chooser.h"
#include "resources/resource_ids.h"

int OnToolItemSelected(int commandId, int, ToolboxItem*) {
    if (!g_editor.menuBar) return 0;
    TBBUTTONINFO info = {};
    info.cbSize = kButtonInfoSize;
    info.dwMask = TBIF_LPARAM;
    SendMessageW(g_editor.menuBar, TB_GETBUTTONINFO, kMenuButton, reinterpret_cast<LPARAM>(&info));
    HMENU menu = reinterpret_cast<HMENU>(info.lParam);
    if (menu) CheckMenuRadioItem(menu, kSelectionToolCommand, kEraserToolCommand, static_cast<UINT>(commandId), MF_BYCOMMAND);
    return 0;
}

int OnChooseColorCommand(int, int, ToolboxItem*) {
    CColorChooser chooser(nullptr, g_editor.picture.penColor);
    if (chooser.DoModal() == 0) g_editor.picture.penColor = chooser.color;
    g_editor.SelectTool(kToolPen);
    return 0;
}

int OnPenWidthCommand(int, int, ToolboxItem*) {
    CPenWidthChooser chooser(nullptr, g_editor.picture.penWidth);
    if (chooser.DoModal() == 0) g_editor.picture.penWidth = chooser.width;
    g_editor.SelectTool(kToolPen);
    return 0;
}
