// What the toolbox's items do when selected: the wiring between the
// toolbox, the editor, the choosers and the Tools menu.
#pragma once

#include "input/toolbox.h"

// Shows or hides the toolbox strip: the strip's own visibility and the
// editor's display bit, which lay out and draw the view, change together.
void ShowToolbox(bool shown);

// Select callback of the tool items: the radio mark of the Tools menu goes to
// the item's command (its user data).
int OnToolItemSelected(int commandId, int index, ToolboxItem* item);

// The toolbox colour item's action: runs the chooser on the editor's pen
// colour, keeps the choice on Done, and makes Pen the current tool.
int OnChooseColorCommand(int userData = 0, int index = 0, ToolboxItem* item = nullptr);

// The toolbox pen-width item's action: runs the chooser on the editor's pen
// width, keeps the choice on Done, and makes Pen the current tool.
int OnPenWidthCommand(int userData = 0, int index = 0, ToolboxItem* item = nullptr);
