#include "app/globals.h"

// Defined together so that g_editor is built before g_accelerator and
// destroyed after it.
CCanvasEditor g_editor;
CCursorAccelerator g_accelerator;
HWND g_menuBar = nullptr;
