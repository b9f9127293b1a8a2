// Helpers that make the program's windows and dialogs behave as full-screen
// programs of a keypad telephone: platform facts, the wait cursor, fitting
// to the space the input panel leaves, soft-key bars, the label font, the
// stretched control layout and starting the web browser.
#pragma once

#include "platform/windows.h"
#include "resources/shared_ids.h"

// Written by DetectPlatform only. Once a detection found a Pocket PC the
// flag stays set for the rest of the run.
extern bool g_isPocketPC;
extern int g_osMajorVersion;

void DetectPlatform();
// The Pocket PC test made afresh; g_isPocketPC is left alone.
bool IsPocketPC();

// The returned handle (null when no wait cursor exists) goes to EndWaitCursor.
HCURSOR BeginWaitCursor();
int EndWaitCursor(HCURSOR cursor);

// The WM_SETTINGCHANGE handler of a full-screen window: on SPI_SETSIPINFO
// sizes it to the visible desktop, less its soft-key bar unless the input
// panel is on and docked. False when it changed nothing.
bool FitWindowToVisibleDesktop(HWND window, UINT settingId, UINT settingParam);

// What a dialog of the library ends with when its soft-key bar cannot be
// made (its confirmation ends it with 1, a cancel with 2).
constexpr INT_PTR kNoSoftKeyBarResult = -10;

// Full-screen set-up with soft-key bar menuBarId of resourceInstance, and
// optionally the Back key delivered to the dialog as WM_HOTKEY. False when
// the bar cannot be made; the dialog then ends itself with
// kNoSoftKeyBarResult.
bool InitSoftKeyDialog(HWND dialog, HINSTANCE resourceInstance, UINT menuBarId, DWORD initFlags, bool overrideBackKey);

// Gives the soft key buttonCommandId of window's bar the command
// newCommandId and the text of string textStringId of g_instance. Returns 1.
int SetSoftKey(HWND window, int newCommandId, int buttonCommandId, UINT textStringId);

// The popup menu of the soft key buttonCommandId of a soft-key bar; null when
// there is no bar, the bar has no such key or the key opens no popup.
HMENU SoftKeyPopup(HWND bar, int buttonCommandId);

// Appends "Help" (kHelpCommand) to the popup of soft key buttonCommandId,
// except on a Pocket PC. False when nothing was added.
bool AddHelpMenuItem(HWND window, int buttonCommandId);

// The dots per inch of the screen window is shown on.
int ScreenPixelsPerInch(HWND window);
// The LOGFONT height of a font points tall at pixelsPerInch.
int PointFontHeight(int pixelsPerInch, int points);
// A sans-serif font of the face, points tall at pixelsPerInch; the caller
// deletes it.
HFONT CreatePointFont(int pixelsPerInch, LPCWSTR face, int points, int weight);

// The labels' font of a dialog, the system font at semi-bold weight: made
// when the dialog is set up, deleted when it ends or when the holder goes.
class CLabelFont {
public:
    CLabelFont();
    virtual ~CLabelFont();
    // Makes the font anew; null when it cannot be made.
    HFONT Make();
    void Release();

    HFONT font;

private:
    CLabelFont(const CLabelFont&);
    CLabelFont& operator=(const CLabelFont&);
};

// Stretches every child across the dialog: one starting within 10 pixels of
// the left edge ends as far from the right edge, one further right ends 3
// pixels from it. Labels (id 65535) get labelFont when it is given.
void FitDialogControls(HWND dialog, HFONT labelFont);

// Starts the web browser with parameters as its command line.
bool OpenInBrowser(LPCWSTR parameters);
