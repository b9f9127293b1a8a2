// A picture that reaches a running program from outside it (a file dropped
// on the window, one brought in from the person's disk) takes the way a
// second start's path takes: the running copy's window comes forward and is
// handed the device path.
#pragma once

#include <string>

// False when no copy of the program is running.
bool HandOverPath(const std::u16string& devicePath);
