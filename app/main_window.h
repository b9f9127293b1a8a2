// The main window: its class, its soft-key bar and its message handler.
#pragma once

#include "platform/windows.h"

extern const WCHAR kMainWindowClass[];  // "Brivok Tintora"

// The command that hands a path to a running copy (lParam: the path text).
constexpr UINT kOpenPathCommand = 40002;

ATOM RegisterMainWindowClass(HINSTANCE instance, LPCWSTR className);
HWND CreateMenuBar(HWND window);
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Start-up: 1 when the window is up and the message loop should run.
BOOL InitInstance(HINSTANCE instance, int showCommand, LPCWSTR path);
