/*
 * Turns window messages into calls on the shared editor and key accelerator, and brings the
 * program up. InitInstance either hands its path to a running copy or creates the window, fills
 * the toolbox, opens the picture and loads the settings. After that MainWindowProc takes the
 * messages: commands go through OnCommand and then OnDocumentCommand, key presses through
 * OnKeyDown, and what none of them claims goes to DefWindowProcW. The check marks of the Menu
 * popup do not follow the editor by themselves, so start-up and both toggles set them from its
 * flags.
 */
#include "app/main_window.h"

#include "app/cursor_step.h"
#include "app/globals.h"
#include "app/not_opened.h"
#include "app/settings.h"
#include "app/tool_items.h"
#include "dialogs/chooser_dialog.h"
#include "imagefile/text_string.h"
#include "resources/resource_ids.h"
#include "shared/about_screen.h"
#include "shared/dialog_helpers.h"
#include "shared/help.h"

const WCHAR kMainWindowClass[] = u"Brivok Tintora";

namespace {

// The shell's record for the input panel, shared by the WM_ACTIVATE and WM_SETTINGCHANGE handlers.
// WM_CREATE clears it and sets its size before either of them runs.
SHACTIVATEINFO g_activateInfo;

// The menu bar's handle is kept for the program (g_menuBar) and for the
// editor (its menuBar); both are set here and only here.
void KeepMenuBar(HWND bar) {
    g_menuBar = bar;
    g_editor.menuBar = bar;
}

// The popup of the "Menu" soft key, which holds the check marks.
HMENU MenuPopup(HWND window) { return SoftKeyPopup(SHFindMenuBar(window), kMenuButton); }

void ShowFileError(HWND window, LPCWSTR text, LPCWSTR caption) {
    MessageBoxW(window, text, caption, MB_OK | MB_ICONERROR);
}

void ShowOpenError(HWND window) { ShowFileError(window, u"Unable to open the file.", u"Open File Error"); }

void ShowSaveError(HWND window) { ShowFileError(window, u"Unable to save the file.", u"Save File Error"); }

void ToggleToolbox(HWND window) {
    HMENU menu = MenuPopup(window);
    // The new state is the reverse of the editor's display bit, not of the menu's check mark, so a
    // mark that was out of step is right again after one toggle.
    const bool shown = !(g_editor.displayFlags & CCanvasEditor::kShowToolbox);
    ShowToolbox(shown);
    CheckMenuItem(menu, kShowToolboxCommand, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
    InvalidateRect(window, nullptr, FALSE);
}

void ToggleCursorWrap(HWND window) {
    HMENU menu = MenuPopup(window);
    if (g_editor.cursorWrap) {
        g_editor.SetCursorWrap(false);
        CheckMenuItem(menu, kCursorWrapCommand, MF_BYCOMMAND | MF_UNCHECKED);
    } else {
        g_editor.SetCursorWrap(true);
        CheckMenuItem(menu, kCursorWrapCommand, MF_BYCOMMAND | MF_CHECKED);
    }
}

// Commands of the File and Edit menus, About and Help, and the path handed
// over by a second start; false for commands that are not among them.
bool OnDocumentCommand(HWND window, UINT command, LPARAM lParam) {
    switch (command) {
    case kSaveCommand:
        // Only a negative result brings up the error box; zero and positive results pass silently,
        // here and in the other file commands that test for it.
        if (g_editor.Save() < 0) ShowSaveError(window);
        return true;
    case kNewCommand:
        g_editor.NewDocument();
        return true;
    case kOpenCommand:
        if (g_editor.OpenDocument(false) < 0) ShowOpenError(window);
        return true;
    case kSaveAsCommand:
        if (g_editor.SaveAs(false) < 0) ShowSaveError(window);
        return true;
    case kPropertiesCommand:
        g_editor.ShowProperties();
        return true;
    case kCopyToCommand:
        if (g_editor.CopyTo() < 0) ShowSaveError(window);
        return true;
    case kPasteFromCommand:
        if (g_editor.PasteFrom() < 0) ShowOpenError(window);
        return true;
    case kAboutCommand:
        OpenAboutScreen(window, g_instance);
        InvalidateRect(window, nullptr, FALSE);
        return true;
    case kHelpCommand:
        ShowHelp(window, kHelpTopicString);
        return true;
    case kOpenPathCommand: {
        CTextString path(reinterpret_cast<LPCWSTR>(lParam));
        // Nothing covers the window while a second start hands over its
        // path, so nothing else has it drawn again.
        if (g_editor.OpenPath(path) == 0) {
            InvalidateRect(window, nullptr, TRUE);
        } else {
            // The reason comes from the last error, so no other call may be put between the failed
            // OpenPath and this line.
            TellPathNotOpened(path, GetLastError());
        }
        return true;
    }
    default:
        return false;
    }
}

bool OnCommand(HWND window, UINT command, LPARAM lParam) {
    switch (command) {
    case kCopyCommand:
        // The paste block is offered only when the copy reports success.
        if (g_editor.CopySelection()) g_editor.OfferPasteBlock();
        return true;
    case kPasteCommand:
        g_editor.SetPasteMode(true);
        return true;
    case kPasteClipboardCommand:
        if (DWORD error = g_editor.PasteClipboard(); error != ERROR_SUCCESS) TellNotOpened(kClipboardName, error);
        return true;

    case kClearCommand:
        g_editor.ClearSelection();
        return true;
    case kSelectionToolCommand:
        g_editor.SelectTool(kToolSelection);
        return true;
    case kPenToolCommand:
        g_editor.SelectTool(kToolPen);
        return true;
    case kEraserToolCommand:
        g_editor.SelectTool(kToolEraser);
        return true;
    case kChooseColorCommand:
        g_editor.SelectTool(kToolColour);
        return true;
    case kPenWidthCommand:
        g_editor.SelectTool(kToolPenWidth);
        return true;
    case kShowToolboxCommand:
        ToggleToolbox(window);
        return true;
    case kCursorWrapCommand:
        ToggleCursorWrap(window);
        return true;
    case kExitCommand:
        // A chooser still up would leave its own cell stored as the tool, and
        // the next start would open it: it ends as its Cancel does (the Pen
        // current again), and the exit follows once it has returned.
        if (CancelRunningChooser()) {
            // Posted rather than sent, so this handler returns first. When the command comes round
            // again with no chooser running, it falls through to the closing steps below.
            PostMessageW(window, WM_COMMAND, kExitCommand, 0);
            return true;
        }
        SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
        // MainWindowProc has no case for WM_CLOSE, so DefWindowProcW destroys the window, and
        // WM_DESTROY then saves the settings and ends the message loop.
        SendMessageW(window, WM_CLOSE, 0, 0);
        return true;
    case kCursorModeCommand:
    case kCursorModeOneCommand:
    case kCursorModeThreeCommand:
        OnCursorModeCommand(static_cast<int>(command));
        return true;
    default:
        return OnDocumentCommand(window, command, lParam);
    }
}

// Keys that pick a toolbox cell end the action and any floating paste first.
bool IsToolboxCellKey(WPARAM key) {
    // WM_KEYDOWN carries virtual-key codes, which for digits and letters equal the ASCII digits
    // and capitals, so these constants match with or without Shift. The key 0 is not a cell key.
    if (key >= '1' && key <= '9') return true;
    switch (key) {
    case 'A':
    case 'E':
    case 'I':
    case 'O':
    case 'R':
    case 'T':
    case 'U':
    case 'W':
    case 'Y':
        return true;
    default:
        return false;
    }
}

// These keys also go to the toolbox, but unlike the cell keys they leave the current action and a
// floating paste alone.
bool IsToolboxScrollKey(WPARAM key) { return key == 'P' || key == 'Q' || key == VK_F8 || key == VK_F9; }

// Returns true when the key is used up; false lets DefWindowProcW have it. Every path except the
// arrows' resets the accelerator, so any other key breaks off a run of arrow steps.
bool OnKeyDown(WPARAM key) {
    if (key == VK_RETURN) {
        g_accelerator.Reset();
        g_editor.SetActive(!g_editor.active);
        return true;
    }
    // The arrow codes are consecutive, 37 to 40 for left, up, right and down, so the range takes
    // in exactly these four.
    if (key >= VK_LEFT && key <= VK_DOWN) {
        g_accelerator.KeyDown(static_cast<int>(key));
        return true;
    }
    if (IsToolboxCellKey(key)) {
        g_editor.SetActive(false);
        g_editor.SetPasteMode(false);
    }
    if (IsToolboxCellKey(key) || IsToolboxScrollKey(key)) {
        g_accelerator.Reset();
        // This only marks the window for painting; the WM_PAINT comes later from the queue, so the
        // call can stand before HandleKey.
        InvalidateRect(g_editor.window, nullptr, TRUE);
        g_editor.toolbox.HandleKey(static_cast<int>(key));
        return true;
    }
    g_accelerator.Reset();
    return false;
}

}  // namespace

ATOM RegisterMainWindowClass(HINSTANCE instance, LPCWSTR className) {
    WNDCLASSW windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindowProc;
    // The two styles have the whole client area repainted when its width or height changes, not
    // just the part newly uncovered.
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCE(kProgramIcon));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = className;
    return RegisterClassW(&windowClass);
}

HWND CreateMenuBar(HWND window) {
    SHMENUBARINFO info = {};
    info.cbSize = kMenuBarInfoSize;
    info.hwndParent = window;
    info.nToolBarId = kMainMenuBar;
    info.hInstRes = g_instance;
    if (!SHCreateMenuBar(&info)) return nullptr;
    // Claims the Back key from the shell: one word of the parameter is the mask of flags to
    // change, the other their values. The key then arrives as WM_HOTKEY, where MainWindowProc ends
    // the action and the paste.
    SendMessageW(info.hwndMB, SHCMBM_OVERRIDEKEY, VK_TBACK,
                 MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    return info.hwndMB;
}

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        g_activateInfo = {};
        g_activateInfo.cbSize = kActivateInfoSize;
        // Runs inside CreateWindowExW, so the bar is in place before InitInstance lays out the
        // editor or sets check marks. A bar that could not be made is kept as null, which
        // WM_DESTROY tests for.
        KeepMenuBar(CreateMenuBar(window));
        AddHelpMenuItem(window, kMenuButton);
        // Makes the same call that WM_SETTINGCHANGE makes when the input panel changes, so the
        // window is fitted from the start.
        FitWindowToVisibleDesktop(window, SPI_SETSIPINFO, 0);
        return 0;
    case WM_DESTROY:
        SaveSettings();
        if (g_menuBar) DestroyWindow(g_menuBar);
        KeepMenuBar(nullptr);
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        SHHandleWMActivate(window, wParam, lParam, &g_activateInfo, 0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        g_editor.DrawWindow(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETTINGCHANGE:
        FitWindowToVisibleDesktop(window, static_cast<UINT>(wParam), static_cast<UINT>(lParam));
        SHHandleWMSettingChange(window, wParam, lParam, &g_activateInfo);
        // Has to follow the fitting above, so that the editor is laid out in the window's new
        // size.
        g_editor.Layout(window);
        return 0;
    case WM_HELP:
        ShowHelp(window, kHelpTopicString);
        return 0;
    case WM_KEYDOWN:
        if (OnKeyDown(wParam)) return 0;
        break;
    case WM_KEYUP:
        // Releases of other keys need no call, because OnKeyDown has already reset the accelerator
        // for them.
        if (wParam >= VK_LEFT && wParam <= VK_DOWN) g_accelerator.KeyUp(static_cast<int>(wParam));
        break;
    case WM_COMMAND:
        // The low word is the command; the high word only tells a menu from an accelerator key, so
        // both are handled alike.
        if (OnCommand(window, LOWORD(wParam), lParam)) return 0;
        break;
    case WM_MOUSEMOVE:
        g_editor.StylusMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        // With the capture held, moves and the release still arrive when the stylus slides off the
        // window. The coordinates are read as signed words, so 0xFFFB means -5, five pixels left
        // of or above the client area.
        SetCapture(window);
        g_editor.StylusDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        g_editor.StylusUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_HOTKEY:
        if (HIWORD(lParam) == VK_ESCAPE) {
            g_editor.SetActive(false);
            g_editor.SetPasteMode(false);
            g_accelerator.Reset();
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Returns FALSE both when a running copy takes over and when no window can be made; WinMain then
// ends without a message loop.
BOOL InitInstance(HINSTANCE instance, int showCommand, LPCWSTR path) {
    g_instance = instance;
    WCHAR title[100] = {};
    LoadStringW(instance, kTitleString, title, 100);

    HWND running = FindWindowW(kMainWindowClass, nullptr);
    if (running) {
        // The lowest bit also brings the window's owned windows forward.
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(running) | 1));
        // Sent rather than posted: the call waits until the running copy has handled the command,
        // so the path text is still there while it is read.
        if (path) SendMessageW(running, WM_COMMAND, kOpenPathCommand, reinterpret_cast<LPARAM>(path));
        return FALSE;
    }

    RegisterMainWindowClass(instance, kMainWindowClass);
    HWND window = CreateWindowExW(0, kMainWindowClass, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, nullptr, nullptr, g_instance, nullptr);
    if (!window) {
        MessageBoxW(nullptr, u"Unable to start application.\r\nPlease reset your device.", u"Tintora Error",
                    MB_OK | MB_ICONERROR);
        return FALSE;
    }

    g_editor.Layout(window);

    g_editor.selectCursor.Set(LoadIconW(g_instance, MAKEINTRESOURCE(kSelectCursorIcon)), 7, 7);
    g_editor.penDownCursor.Set(LoadIconW(g_instance, MAKEINTRESOURCE(kPenDownCursorIcon)), 1, 14);
    g_editor.penUpCursor.Set(LoadIconW(g_instance, MAKEINTRESOURCE(kPenUpCursorIcon)), 1, 14);
    g_editor.eraserCursor.Set(LoadIconW(g_instance, MAKEINTRESOURCE(kEraserCursorIcon)), 1, 14);

    g_editor.toolbox.SetScrollIcon(LoadIconW(g_instance, MAKEINTRESOURCE(kScrollLeftIcon)), -2);
    g_editor.toolbox.SetScrollIcon(LoadIconW(g_instance, MAKEINTRESOURCE(kScrollRightIcon)), -1);
    // The first three items carry their menu command as user data, which OnToolItemSelected uses
    // to place the radio mark. Colour and pen width pass 0 and no icon, as their callbacks run a
    // chooser and then make Pen current.
    g_editor.AddToolboxItem(kToolSelection, LoadIconW(g_instance, MAKEINTRESOURCE(kSelectionToolIcon)),
                            OnToolItemSelected, kSelectionToolCommand);
    g_editor.AddToolboxItem(kToolPen, LoadIconW(g_instance, MAKEINTRESOURCE(kPenDownCursorIcon)), OnToolItemSelected,
                            kPenToolCommand);
    g_editor.AddToolboxItem(kToolEraser, LoadIconW(g_instance, MAKEINTRESOURCE(kEraserCursorIcon)), OnToolItemSelected,
                            kEraserToolCommand);
    g_editor.AddToolboxItem(kToolColour, nullptr, OnChooseColorCommand, 0);
    g_editor.AddToolboxItem(kToolPenWidth, nullptr, OnPenWidthCommand, 0);

    // These defaults stay in force when LoadSettings finds no settings key.
    g_editor.SelectTool(kToolPen);
    g_editor.SetCursorWrap(true);

    g_accelerator.SetMode(0);
    g_accelerator.stepCallback = OnCursorStep;

    RECT client;
    GetClientRect(window, &client);
    // The blank picture takes the client area's size, so 240 x 291 gives a picture of 240 x 291.
    // It is made before the path is tried, so the editor has a picture to work on without one.
    g_editor.NewPicture(client.right - client.left, client.bottom - client.top);

    if (path) {
        CTextString openPath(path);
        if (g_editor.OpenPath(openPath) != 0) TellPathNotOpened(openPath, GetLastError());
    }

    ShowWindow(window, showCommand);
    UpdateWindow(window);

    // Comes after the defaults, so that stored values win, and before the check marks, because it
    // can change both flags they show.
    LoadSettings();

    HMENU menu = MenuPopup(window);
    CheckMenuItem(menu, kShowToolboxCommand,
                  MF_BYCOMMAND | ((g_editor.displayFlags & CCanvasEditor::kShowToolbox) ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, kCursorWrapCommand, MF_BYCOMMAND | (g_editor.cursorWrap ? MF_CHECKED : MF_UNCHECKED));
    return TRUE;
}
