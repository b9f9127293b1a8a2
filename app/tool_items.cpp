#include "app/tool_items.h"

#include "app/globals.h"
#include "dialogs/color_chooser.h"
#include "dialogs/pen_width_chooser.h"

namespace {

constexpr UINT kMenuButton = 102;
constexpr UINT kFirstToolCommand = 40028;
constexpr UINT kLastToolCommand = 40030;

}  // namespace

int OnToolItemSelected(int commandId, int, ToolboxItem*) {
    if (!g_editor.menuBar) return 0;
    TBBUTTONINFO info = {};
    info.cbSize = 32;
    info.dwMask = TBIF_LPARAM;
    SendMessageW(g_editor.menuBar, TB_GETBUTTONINFO, kMenuButton, reinterpret_cast<LPARAM>(&info));
    HMENU menu = reinterpret_cast<HMENU>(info.lParam);
    if (menu) CheckMenuRadioItem(menu, kFirstToolCommand, kLastToolCommand, static_cast<UINT>(commandId), MF_BYCOMMAND);
    return 0;
}

int OnChooseColorCommand(int, int, ToolboxItem*) {
    CColorChooser chooser(nullptr, g_editor.picture.penColor);
    if (chooser.DoModal() == 0) g_editor.picture.penColor = chooser.color;
    g_editor.SelectTool(1);
    return 0;
}

int OnPenWidthCommand(int, int, ToolboxItem*) {
    CPenWidthChooser chooser(nullptr, g_editor.picture.penWidth);
    if (chooser.DoModal() == 0) g_editor.picture.penWidth = chooser.width;
    g_editor.SelectTool(1);
    return 0;
}
