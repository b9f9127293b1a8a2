// The objects that live for the whole run.
#pragma once

#include "editor/canvas_editor.h"
#include "input/cursor_accelerator.h"
#include "platform/windows.h"
#include "shared/instance.h"

extern CCanvasEditor g_editor;
extern CCursorAccelerator g_accelerator;
extern HWND g_menuBar;
