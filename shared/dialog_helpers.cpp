/*
 * Gives windows and dialogs their full-screen sizes, soft-key bars, fonts and control layout, and
 * answers which platform is running. A dialog normally calls InitSoftKeyDialog first, since the
 * soft-key functions look up the bar it creates through SHFindMenuBar. The font made by CLabelFont
 * is then handed to FitDialogControls, which passes it to the labels while stretching the
 * controls. The platform facts live in two globals that DetectPlatform refreshes, while texts are
 * loaded through g_instance.
 */
#include "shared/dialog_helpers.h"

#include "shared/instance.h"

bool g_isPocketPC = false;
int g_osMajorVersion = 0;

namespace {

constexpr int kPointsPerInch = 72;

constexpr int kPlatformTypeChars = 64;
constexpr int kStaticLabelId = 65535;
constexpr int kSoftKeyTextChars = 260;

// A failed query counts as "not a Pocket PC".
bool PlatformTypeIsPocketPC() {
    // Twice the room the request names, so that a platform reading the size
    // as characters rather than bytes cannot write past the buffer.
    WCHAR type[2 * kPlatformTypeChars] = {};
    if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, kPlatformTypeChars * sizeof(WCHAR), type, 0)) return false;
    // Ends the text within the requested length even if the platform filled all of it.
    type[kPlatformTypeChars - 1] = 0;
    return wcsncmp16(type, u"PocketPC", kPlatformTypeChars) == 0;
}

}  // namespace

void DetectPlatform() {
    // Only ever sets the flag, so a later failed query cannot clear an earlier finding.
    if (PlatformTypeIsPocketPC()) g_isPocketPC = true;
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (GetVersionExW(&version)) g_osMajorVersion = static_cast<int>(version.dwMajorVersion);
}

bool IsPocketPC() { return PlatformTypeIsPocketPC(); }

// ShowCursor keeps a display count, which this raises by one and EndWaitCursor lowers by one, so
// the calls must be paired.
HCURSOR BeginWaitCursor() {
    HCURSOR cursor = LoadCursorW(g_instance, IDC_WAIT);
    if (cursor) {
        SetCursor(cursor);
        ShowCursor(TRUE);
    }
    return cursor;
}

int EndWaitCursor(HCURSOR) {
    ShowCursor(FALSE);
    SetCursor(nullptr);
    ReleaseCapture();
    // The wait cursor is a shared system cursor: nothing is destroyed.
    return 0;
}

// Only the size changes, never the position. With a visible desktop of 240 by 294 and a bar 26
// high, the window becomes 240 by 268; with a docked input panel the height stays as reported.
bool FitWindowToVisibleDesktop(HWND window, UINT settingId, UINT settingParam) {
    if (settingId != SPI_SETSIPINFO) return false;
    SIPINFO sip = {};
    sip.cbSize = kSipInfoSize;
    if (!SHSipInfo(SPI_GETSIPINFO, settingParam, &sip, 0)) return false;

    int width = sip.rcVisibleDesktop.right - sip.rcVisibleDesktop.left;
    int height = sip.rcVisibleDesktop.bottom - sip.rcVisibleDesktop.top;
    bool docked = (sip.fdwFlags & SIPF_ON) && (sip.fdwFlags & SIPF_DOCKED);
    if (!docked) {
        HWND bar = SHFindMenuBar(window);
        RECT barRect = {};
        if (bar && GetWindowRect(bar, &barRect)) height -= barRect.bottom - barRect.top;
    }
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    return true;
}

bool InitSoftKeyDialog(HWND dialog, HINSTANCE resourceInstance, UINT menuBarId, DWORD initFlags, bool overrideBackKey) {
    SHINITDLGINFO init = {};
    init.dwMask = SHIDIM_FLAGS;
    init.hDlg = dialog;
    init.dwFlags = initFlags;
    SHInitDialog(&init);

    SHMENUBARINFO bar = {};
    bar.cbSize = kMenuBarInfoSize;
    bar.hwndParent = dialog;
    bar.nToolBarId = menuBarId;
    bar.hInstRes = resourceInstance;
    if (!SHCreateMenuBar(&bar) || !bar.hwndMB) return false;

    // Without the override the shell acts on Back itself. The two halves of the parameter are the
    // mask and the values, so exactly these two flags are switched on.
    if (overrideBackKey) {
        SendMessageW(bar.hwndMB, SHCMBM_OVERRIDEKEY, VK_TBACK,
                     MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    }
    return true;
}

// The key is found by its present command, so once changed it answers only to newCommandId. A
// string that cannot be loaded leaves the key without text.
int SetSoftKey(HWND window, int newCommandId, int buttonCommandId, UINT textStringId) {
    WCHAR text[kSoftKeyTextChars + 1] = {};
    if (LoadStringW(g_instance, textStringId, text, kSoftKeyTextChars + 1) <= 0) text[0] = 0;

    HWND bar = SHFindMenuBar(window);
    if (!bar) return 1;
    TBBUTTONINFO info = {};
    info.cbSize = kButtonInfoSize;
    info.dwMask = TBIF_TEXT | TBIF_COMMAND;
    info.idCommand = newCommandId;
    info.pszText = text;
    SendMessageW(bar, TB_SETBUTTONINFO, static_cast<WPARAM>(buttonCommandId), reinterpret_cast<LPARAM>(&info));
    return 1;
}

HMENU SoftKeyPopup(HWND bar, int buttonCommandId) {
    if (!bar) return nullptr;
    TBBUTTONINFO info = {};
    info.cbSize = kButtonInfoSize;
    info.dwMask = TBIF_LPARAM;
    if (SendMessageW(bar, TB_GETBUTTONINFO, static_cast<WPARAM>(buttonCommandId), reinterpret_cast<LPARAM>(&info)) < 0)
        return nullptr;
    // The soft-key bar keeps the popup's menu handle in the button's lParam.
    return reinterpret_cast<HMENU>(info.lParam);
}

// Refreshes the platform globals as a side effect. Existing entries are not looked for, so call it
// once for each bar.
bool AddHelpMenuItem(HWND window, int buttonCommandId) {
    DetectPlatform();
    if (g_isPocketPC) return false;

    HMENU popup = SoftKeyPopup(SHFindMenuBar(window), buttonCommandId);
    if (!popup) return false;

    WCHAR text[kSoftKeyTextChars + 1] = {};
    if (LoadStringW(g_instance, kHelpString, text, kSoftKeyTextChars + 1) <= 0) lstrcpyW(text, u"Help");
    return AppendMenuW(popup, MF_STRING, kHelpCommand, text) != FALSE;
}

int ScreenPixelsPerInch(HWND window) {
    HDC dc = GetDC(window);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    return dpi;
}

// The minus sign asks for character height instead of cell height. Multiplying first keeps
// precision in whole numbers: 10 points at 96 dots per inch give 960 / 72 = 13, so -13.
int PointFontHeight(int pixelsPerInch, int points) { return -(pixelsPerInch * points / kPointsPerInch); }

HFONT CreatePointFont(int pixelsPerInch, LPCWSTR face, int points, int weight) {
    LOGFONTW font = {};
    font.lfHeight = PointFontHeight(pixelsPerInch, points);
    font.lfWeight = weight;
    font.lfPitchAndFamily = FF_SWISS;
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

CLabelFont::CLabelFont() : font(nullptr) {}

CLabelFont::~CLabelFont() { Release(); }

// The previous font is deleted first, so controls still using its handle must be given the new
// one.
HFONT CLabelFont::Make() {
    Release();
    LOGFONTW system = {};
    if (!GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(system), &system)) return nullptr;
    system.lfWeight = FW_SEMIBOLD;
    font = CreateFontIndirectW(&system);
    return font;
}

void CLabelFont::Release() {
    if (font) DeleteObject(font);
    font = nullptr;
}

namespace {

struct FitContext {
    HWND dialog;
    HFONT labelFont;
    int clientWidth;
};

BOOL FitOneControl(HWND child, LPARAM param) {
    const FitContext& context = *reinterpret_cast<const FitContext*>(param);
    if (context.labelFont && GetDlgCtrlID(child) == kStaticLabelId) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(context.labelFont), TRUE);
    }

    RECT rect = {};
    if (GetWindowRect(child, &rect)) {
        POINT topLeft = {rect.left, rect.top};
        ScreenToClient(context.dialog, &topLeft);
        int left = topLeft.x;
        // In a client area 240 wide, a control at 8 gets 240 - 16 = 224 and ends at 232; one at 60
        // gets 177 and ends at 237.
        int width = left <= 10 ? context.clientWidth - 2 * left : context.clientWidth - left - 3;
        if (width < 0) width = 0;
        SetWindowPos(child, nullptr, 0, 0, width, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
    }

    WCHAR className[32] = {};
    GetClassNameW(child, className, 32);
    if (lstrcmpW(className, UPDOWN_CLASSW) == 0) {
        // No new buddy: the spinner keeps its field and lines up against
        // the field's new width.
        SendMessageW(child, UDM_SETBUDDY, 0, 0);
    }
    return TRUE;
}

}  // namespace

void FitDialogControls(HWND dialog, HFONT labelFont) {
    RECT client = {};
    GetClientRect(dialog, &client);
    FitContext context = {dialog, labelFont, static_cast<int>(client.right - client.left)};
    // The context may live on the stack because EnumChildWindows returns only after the last
    // callback.
    EnumChildWindows(dialog, FitOneControl, reinterpret_cast<LPARAM>(&context));
}

bool OpenInBrowser(LPCWSTR parameters) {
    SHELLEXECUTEINFO info = {};
    info.cbSize = sizeof(info);
    info.lpFile = u"\\Windows\\iexplore.exe";
    info.lpParameters = parameters;
    return ShellExecuteEx(&info) != FALSE;
}
