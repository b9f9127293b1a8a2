// The objects that live for the whole run.
#pragma once

#include "editor/canvas_editor.h"
#include "input/cursor_accelerator.h"
#include "platform/windows.h"
#include "shared/instance.h"

extern CCanvasEditor g_editor;
extern CCursorAccelerator g_accelerator;
// The main window's soft-key menu bar; the editor's menuBar is the same
// handle, and the main window's creation and destruction set the two together.
extern HWND g_menuBar;
