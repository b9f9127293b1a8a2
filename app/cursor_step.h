// The shell's side of the cursor accelerator: the step callback and the
// commands that pick the accelerator's mode.
#pragma once

// The shell's step callback: moves the editor's cursor by the step in the
// arrow's direction. Returns 0.
int OnCursorStep(int key, int step);
// Commands 40039 to 40041: 40040 selects mode 1, 40041 mode 3, any other 0.
int OnCursorModeCommand(int commandId);
