/*
 * Fills an AboutInfo from the version block of the running program, shows it in a modal dialog and
 * paints one page of text at a time. OpenAboutScreen keeps the structure on its stack and passes
 * its address to the dialog, which stores it in g_about for painting, paging and the web address.
 * The texts must be loaded before the dialog starts, because painting only joins what it finds
 * there. A key or the "Next" command changes the page number and invalidates the window; the
 * WM_PAINT that follows draws the page and, after a wrap past the last one, turns "Next" into
 * Done.
 */
#include "shared/about_screen.h"

#include <memory>
#include <new>

#include "resources/shared_ids.h"
#include "shared/dialog_helpers.h"
#include "shared/help.h"
#include "shared/instance.h"

namespace {

const WCHAR kMakerWebsite[] = u"https://www.brivok.example/";

// The screen that runs now; one at a time.
AboutInfo* g_about = nullptr;
// Set when paging forward runs past the last page. WM_PAINT reads it, changes the soft key and
// clears it again.
bool g_wrapped = false;

// Stops at the first empty page, so an empty one hides those after it: with texts in entries 0 and
// 2 but none in 1, the count is 1.
int PageCount(const AboutInfo* info) {
    int count = 0;
    while (count < kAboutPageCount && info->pages[count][0] != 0) ++count;
    return count;
}

void CopyText(WCHAR* out, int capacity, LPCWSTR text) { lstrcpynW(out, text, capacity); }

// A value of the string table named by the first translation entry.
bool QueryVersionString(const void* block, const WORD* translation, LPCWSTR name, WCHAR* out, int capacity) {
    WCHAR query[128];
    // Each translation entry is a language word followed by a code page word, and the string
    // tables are named by the two as eight hex digits: 0x0409 and 0x04B0 give
    // \StringFileInfo\040904b0\ProductName.
    wsprintfW(query, u"\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1], name);
    void* value = nullptr;
    UINT length = 0;
    // A missing value leaves out as it was, so the caller can put a default there beforehand.
    if (!VerQueryValueW(block, query, &value, &length) || !value || length == 0) return false;
    // The value points into block, which LoadVersionTexts frees when it returns, so the text has
    // to be copied.
    CopyText(out, capacity, static_cast<LPCWSTR>(value));
    return true;
}

// Wraps at both ends: of 3 pages, 2 + 1 leads to 0 and 0 - 1 to 2. Only the forward wrap sets
// g_wrapped. Nothing is redrawn here; the caller invalidates the window.
void ShowPage(int delta) {
    int count = PageCount(g_about);
    // With no pages, a step back would make the page count - 1 = -1, an index in front of the
    // array.
    if (count == 0) return;
    int page = g_about->page + delta;
    if (page >= count) {
        page = 0;
        g_wrapped = true;
    } else if (page < 0) {
        page = count - 1;
    }
    g_about->page = page;
}

// Takes the first address that is not empty: the string named by websiteStringId, then
// kWebsiteString of the program, then the built-in one. OpenAboutScreen leaves websiteStringId at
// 0, so its search begins at the second.
void VisitWebsite() {
    WCHAR address[MAX_PATH] = {};
    if (g_about->websiteStringId != 0) {
        LoadStringW(g_about->instance, static_cast<UINT>(g_about->websiteStringId), address, MAX_PATH);
    }
    if (address[0] == 0) LoadStringW(g_instance, kWebsiteString, address, MAX_PATH);
    if (address[0] == 0) CopyText(address, MAX_PATH, kMakerWebsite);
    OpenInBrowser(address);
}

}  // namespace

// Writes a default for each text first, then lets every version value that is found replace its
// own default. The values come from the file of the running process, whichever instance is passed.
void LoadVersionTexts(HINSTANCE, AboutInfo* info) {
    WCHAR product[kAboutPageLength] = u"This Product";
    WCHAR company[kAboutPageLength] = u"Brivok";
    WCHAR version[64] = u"1.0.0 [BETA]";
    CopyText(info->pages[0], kAboutPageLength, u"Copyright (C) Brivok. All rights reserved.");
    CopyText(info->pages[1], kAboutPageLength, u"All trademarks are the property of their respective owners.");
    wsprintfW(info->pages[2], u"Products for work and play, support, and free updates at: %s ", kMakerWebsite);
    info->pages[kAboutPageCount][0] = 0;

    WCHAR module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(module, &handle);
    std::unique_ptr<BYTE[]> block;
    if (size == 0) {
        WCHAR text[200];
        wsprintfW(text,
                  u"Unable to GetFileInfoVersionSize\r\nError: %d\r\nBetcha the ID is the same as a string somewhere",
                  static_cast<int>(GetLastError()));
        MessageBoxW(GetActiveWindow(), text, u"Resource Not Found", MB_OK | MB_ICONINFORMATION);
    } else {
        block.reset(new (std::nothrow) BYTE[size]);
    }
    // The block is null when the file has no version information or memory ran out; in both cases
    // the defaults stay.
    if (block && GetFileVersionInfoW(module, handle, size, block.get())) {
        void* value = nullptr;
        UINT length = 0;
        if (VerQueryValueW(block.get(), u"\\", &value, &length) && value && length >= sizeof(VS_FIXEDFILEINFO)) {
            const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
            // The two words of the MS half are the first two parts and the high word of the LS
            // half is the third: 0x00020005 and 0x00010007 give "2.5.1". The fourth part is not
            // shown. The longest result with both suffixes below takes 30 of the 64 characters.
            wsprintfW(version, u"%d.%d.%d", HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
                      HIWORD(fixed->dwProductVersionLS));
            if (fixed->dwFileFlags & VS_FF_DEBUG) lstrcatW(version, u" [DBG]");
            if (fixed->dwFileFlags & VS_FF_PRERELEASE) lstrcatW(version, u" [BETA]");
        }
        // Four bytes are one language and code page pair. Only the first pair is used, so a file
        // in several languages shows its first.
        if (VerQueryValueW(block.get(), u"\\VarFileInfo\\Translation", &value, &length) && value && length >= 4) {
            const WORD* translation = static_cast<const WORD*>(value);
            QueryVersionString(block.get(), translation, u"ProductName", product, kAboutPageLength);
            QueryVersionString(block.get(), translation, u"LegalCopyright", info->pages[0], kAboutPageLength);
            QueryVersionString(block.get(), translation, u"LegalTrademarks", info->pages[1], kAboutPageLength);
            QueryVersionString(block.get(), translation, u"CompanyName", company, kAboutPageLength);
            QueryVersionString(block.get(), translation, u"Comments", info->pages[2], kAboutPageLength);
        }
    }

    _snwprintf16(info->header, kAboutHeaderLength, u"%s, by %s\r\nFor Windows Mobile\r\nVersion %s\r\n\r\n", product,
                 company, version);
}

void DrawAboutScreen(HWND, HDC dc, const AboutInfo* info, const RECT* clientRect) {
    // The border width in pixels is the unit of the frame and text margins below, which therefore
    // grow with it: the white text starts at (13, 15) for d = 1 and at (26, 30) for d = 2.
    const int d = GetSystemMetrics(SM_CYBORDER);
    const int w = clientRect->right - clientRect->left;
    const int h = clientRect->bottom - clientRect->top;

    WCHAR text[kAboutHeaderLength + kAboutPageLength];
    lstrcpyW(text, info->header);
    lstrcatW(text, info->pages[info->page]);

    HBITMAP picture = LoadBitmapW(g_instance, MAKEINTRESOURCE(kAboutBackgroundBitmap));
    HDC pictureDC = CreateCompatibleDC(dc);
    HGDIOBJ previousBitmap = picture ? SelectObject(pictureDC, picture) : nullptr;
    // Covering the whole client area also wipes out the page drawn before, which matters because
    // page changes invalidate the window without erasing it.
    if (picture) StretchBlt(dc, 0, 0, w, h, pictureDC, 0, 0, 128, 128, SRCCOPY);

    SetBkMode(dc, TRANSPARENT);
    // RoundRect fills its inside with the current brush; the null brush keeps the picture visible
    // within the frame.
    HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HPEN outerPen = CreatePen(PS_SOLID, d, 0x00A38A84);
    HPEN innerPen = CreatePen(PS_SOLID, d, 0x0033241D);
    HGDIOBJ previousPen = SelectObject(dc, outerPen);
    RoundRect(dc, 8 * d, 8 * d, w - 6 * d, h - 8 * d, 8 * d, 8 * d);

    RECT textRect = {14 * d, 16 * d, w - 12 * d, h - 16 * d};
    SetTextColor(dc, 0x00000000);
    DrawTextW(dc, text, -1, &textRect, DT_CENTER | DT_WORDBREAK);

    SelectObject(dc, innerPen);
    RoundRect(dc, 7 * d, 7 * d, w - 7 * d, h - 9 * d, 8 * d, 8 * d);

    // The same text again in white, one unit up and to the left, so the black text already drawn
    // looks like its shadow. The order matters: drawn first, the white would be covered.
    RECT whiteRect = {textRect.left - d, textRect.top - d, textRect.right - d, textRect.bottom - d};
    SetTextColor(dc, 0x00FFFFFF);
    DrawTextW(dc, text, -1, &whiteRect, DT_CENTER | DT_WORDBREAK);

    // Pens and bitmap have to be out of their device contexts before they are deleted, since GDI
    // does not delete a bitmap or pen properly while it is selected.
    SelectObject(dc, previousPen);
    SelectObject(dc, previousBrush);
    if (previousBitmap) SelectObject(pictureDC, previousBitmap);
    DeleteDC(pictureDC);
    if (picture) DeleteObject(picture);
    DeleteObject(outerPen);
    DeleteObject(innerPen);
}

INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        g_about = reinterpret_cast<AboutInfo*>(lParam);
        g_wrapped = false;
        if (!InitSoftKeyDialog(dialog, g_instance, kAboutBar,
                               SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN, true)) {
            EndDialog(dialog, kNoSoftKeyBarResult);
            return FALSE;
        }
        AddHelpMenuItem(dialog, kAboutMenuButton);
        return TRUE;
    case WM_ACTIVATE:
        // The paging keys are read from WM_KEYUP, which goes to the window with the focus, so the
        // dialog itself has to hold it.
        if (LOWORD(wParam) == WA_ACTIVE && HIWORD(wParam) == 0 && GetFocus() != dialog) SetFocus(dialog);
        return FALSE;
    case WM_SETFOCUS:
        if (GetFocus() != dialog) SetFocus(dialog);
        return FALSE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        RECT client;
        GetClientRect(dialog, &client);
        DrawAboutScreen(dialog, dc, g_about, &client);
        EndPaint(dialog, &paint);
        if (g_wrapped) {
            g_wrapped = false;
            SetSoftKey(dialog, kLibraryDoneCommand, kNextCommand, kLibraryDoneString);
        }
        return TRUE;
    }
    case WM_KEYUP:
        switch (wParam) {
        case VK_ESCAPE:
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
            ShowPage(-1);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            ShowPage(1);
            break;
        default:
            break;
        }
        InvalidateRect(dialog, nullptr, FALSE);
        return TRUE;
    case WM_GETDLGCODE:
        // The navigation keys page; Enter stays the dialog's Done.
        return wParam == VK_RETURN ? 0 : DLGC_WANTARROWS;
    case WM_HOTKEY:
        // InitSoftKeyDialog had the Back key delivered here as WM_HOTKEY; this hands it on to the
        // focused window as an ordinary Back.
        if (HIWORD(lParam) == VK_TBACK) SHSendBackToFocusWindow(message, wParam, lParam);
        return TRUE;
    case WM_HELP:
        ShowHelp(dialog, kAboutHelpTopicString);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
        case kLibraryDoneCommand:
            EndDialog(dialog, 1);
            return TRUE;
        case kNextCommand:
            ShowPage(1);
            InvalidateRect(dialog, nullptr, FALSE);
            return TRUE;
        case kHelpCommand:
            ShowHelp(dialog, kAboutHelpTopicString);
            return TRUE;
        case kVisitWebsiteCommand:
            VisitWebsite();
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

void OpenAboutScreen(HWND owner, HINSTANCE instance) {
    AboutInfo info = {};
    info.owner = owner;
    info.instance = instance ? instance : g_instance;
    LoadVersionTexts(info.instance, &info);

    HRSRC found = FindResourceW(g_instance, MAKEINTRESOURCE(kAboutTemplate), RT_DIALOG);
    const auto* dialog =
        found ? static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(g_instance, found))) : nullptr;
    // The call returns only when the dialog has ended, so the pointer to the local info stays
    // valid for the whole run. A missing template gives the same -1 as a dialog that could not be
    // created.
    INT_PTR result =
        dialog ? DialogBoxIndirectParamW(g_instance, dialog, owner, AboutDialogProc, reinterpret_cast<LPARAM>(&info))
               : -1;
    g_about = nullptr;
    if (result == -1) {
        WCHAR text[MAX_PATH] = {};
        if (!LoadStringW(info.instance, kCannotOpenAboutString, text, MAX_PATH)) {
            lstrcpyW(text, u"Unable to open About Screen.");
        }
        MessageBoxW(owner, text, u"About", MB_OK);
    }
}
