/*
 * Gives toolbox selections their effects through callbacks that InitInstance registers. The two
 * choosers run modally, write an accepted value to the editor's picture and then select the Pen,
 * whose own callback moves the menu's radio mark.
 */
#include "app/tool_items.h"

#include "app/globals.h"
#include "dialogs/color_chooser.h"
#include "dialogs/pen_width_chooser.h"
#include "resources/resource_ids.h"
#include "shared/dialog_helpers.h"

void ShowToolbox(bool shown) {
    g_editor.toolbox.SetVisible(shown);
    // Changes only the toolbox bit and keeps the other display flags.
    g_editor.SetDisplayFlags(shown ? g_editor.displayFlags | CCanvasEditor::kShowToolbox
                                   : g_editor.displayFlags & ~CCanvasEditor::kShowToolbox);
}

int OnToolItemSelected(int commandId, int, ToolboxItem*) {
    if (HMENU menu = SoftKeyPopup(g_editor.menuBar, kMenuButton))
        CheckMenuRadioItem(menu, kSelectionToolCommand, kEraserToolCommand, static_cast<UINT>(commandId), MF_BYCOMMAND);
    return 0;
}

int OnChooseColorCommand(int, int, ToolboxItem*) {
    CColorChooser chooser(nullptr, g_editor.picture.penColor);
    // Any result but 0 keeps the old colour; the Pen is selected either way.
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
