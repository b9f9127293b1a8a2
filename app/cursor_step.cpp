/*
 * Turns accelerator steps into cursor moves and menu commands into accelerator modes. InitInstance
 * installs OnCursorStep as the callback, so an arrow key passes from g_accelerator through here to
 * g_editor.
 */
#include "app/cursor_step.h"

#include "app/globals.h"
#include "resources/resource_ids.h"

int OnCursorStep(int key, int step) {
    switch (key) {
    case VK_LEFT:
        g_editor.MoveCursor(-step, 0);
        break;
    case VK_UP:
        // Y grows downwards, so Up takes the negative step.
        g_editor.MoveCursor(0, -step);
        break;
    case VK_RIGHT:
        g_editor.MoveCursor(step, 0);
        break;
    case VK_DOWN:
        g_editor.MoveCursor(0, step);
        break;
    default:
        break;
    }
    return 0;
}

int OnCursorModeCommand(int commandId) {
    if (commandId == kCursorModeOneCommand) {
        g_accelerator.SetMode(1);
    } else if (commandId == kCursorModeThreeCommand) {
        g_accelerator.SetMode(3);
    } else {
        g_accelerator.SetMode(0);
    }
    return 0;
}
