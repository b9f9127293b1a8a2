// The about screen: the product's name, maker and version over the
// library's background picture, then pages of text (legal notice, trademark
// notice, comments) that the navigation keys or "Next" page through. All
// texts come from the program file's version block.
#pragma once

#include "platform/windows.h"

constexpr int kAboutHeaderLength = 520;
constexpr int kAboutPageLength = 260;
constexpr int kAboutPageCount = 3;

struct AboutInfo {
    HWND owner;
    HINSTANCE instance;  // whose strings the screen uses; none: the program's own
    int page;
    int websiteStringId;  // 0: the program names no web address
    WCHAR header[kAboutHeaderLength];
    WCHAR pages[kAboutPageCount + 1][kAboutPageLength];  // ended by an empty entry
};

// Runs the screen modally on owner; returns when the user closes it.
void OpenAboutScreen(HWND owner, HINSTANCE instance);
void LoadVersionTexts(HINSTANCE instance, AboutInfo* info);
INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void DrawAboutScreen(HWND dialog, HDC dc, const AboutInfo* info, const RECT* clientRect);
