// The program's instance handle: set once by start-up, read by everything
// that loads the program file's resources (the shared library, the dialogs
// and the shell).
#pragma once

#include "platform/windows.h"

extern HINSTANCE g_instance;
