// The program's entry, as the phone's loader calls it.
#pragma once

#include "platform/windows.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
