#include "app/winmain.h"

#include "app/globals.h"
#include "app/main_window.h"
#include "resources/resource_ids.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int showCommand) {
    // The command line holds at most one path, in double quotes: the path
    // starts after the opening quote and ends at the next one. A path given
    // without quotes is taken whole rather than losing its first character.
    LPCWSTR path = nullptr;
    if (commandLine && commandLine[0] != 0 && commandLine[0] != u'"') {
        path = commandLine;
    } else if (commandLine && commandLine[0] != 0) {
        int quotes = 0;
        for (WCHAR* c = commandLine; *c; ++c) {
            if (*c == u'"' && ++quotes == 2) {
                *c = 0;
                break;
            }
        }
        path = commandLine + 1;
    }

    if (!InitInstance(instance, showCommand, path)) return 0;

    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCE(kMainAccelerators));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!TranslateAcceleratorW(msg.hwnd, accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (accelerators) DestroyAcceleratorTable(accelerators);
    return static_cast<int>(msg.wParam);
}
