// The five settings kept between runs under
// HKEY_CURRENT_USER\Software\Brivok\Tintora\2.0.
#pragma once

// Writes "Tool", "Pen Size", "Color", "Cursor Wrap" and "Display Toolbar".
// Returns 1 in every case; a store that cannot be opened is left alone.
int SaveSettings();

// Reads the five values into the editor; missing values take their
// defaults, and a missing key leaves the state start-up already set.
void LoadSettings();
