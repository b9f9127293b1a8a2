// Message boxes: a modal full-screen dialog with an icon, the wrapped text,
// the caption in the title strip and the buttons on the soft keys (OK or
// Yes on the left, No or Cancel on the right). Enter is the left button,
// Back the right one (or OK). Every box and beep is recorded.
#include <algorithm>
#include <array>
#include <unordered_map>

#include "controls/control_base.h"
#include "core/per_device.h"
#include "controls/dialog_state.h"
#include "platform/device.h"
#include "platform/internal/dialogs.h"
#include "platform/internal/windowing.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "platform/wstring.h"

namespace platform::controls {

namespace {

constexpr UINT kButtonsMask = 0x0000000Fu;
constexpr UINT kIconMask = 0x000000F0u;

struct History {
    std::vector<MessageBoxRecord> boxes;
    std::vector<UINT> beeps;
};

// A new device starts with an empty history.
PerDevice<History> g_history;

// Goes through Use, so a box or beep made before a device exists is still recorded; the first
// device then takes that history over.
History& TheHistory() { return g_history.Use(); }

// Lives on the stack of MessageBoxW for as long as the modal call runs. The dialog and the map
// below hold plain pointers to it and never free it.
struct Box {
    std::u16string text;
    UINT type = 0;
    HWND bar = nullptr;
};

// Finds the state of an open dialog by its window, so a box opened over another keeps its own text
// and buttons. Entries come at WM_INITDIALOG and go at WM_DESTROY.
std::unordered_map<HWND, Box*>& Boxes() {
    static std::unordered_map<HWND, Box*> boxes;
    return boxes;
}

UINT Buttons(UINT type) { return type & kButtonsMask; }

// Turns a command id into the box's result; 0 means the command is no answer and the box stays
// open. With MB_YESNO both IDOK and IDYES give IDYES, so Enter and the soft key agree.
int Answer(UINT type, WPARAM command) {
    int id = LOWORD(command);
    switch (Buttons(type)) {
        case MB_YESNO:
            if (id == IDOK || id == IDYES) return IDYES;
            if (id == IDCANCEL || id == IDNO) return IDNO;
            return 0;
        case MB_OKCANCEL:
            if (id == IDOK || id == IDCANCEL) return id;
            return 0;
        // With a single OK button there is nothing to cancel, so IDCANCEL from Back also counts as
        // IDOK.
        default: return id == IDOK || id == IDCANCEL ? IDOK : 0;
    }
}

void MakeSoftKeys(HWND dialog, Box& box) {
    std::vector<platform::user::SoftKey> keys;
    switch (Buttons(box.type)) {
        case MB_YESNO: keys = {{IDYES, u"Yes", nullptr}, {IDNO, u"No", nullptr}}; break;
        case MB_OKCANCEL: keys = {{IDOK, u"OK", nullptr}, {IDCANCEL, u"Cancel", nullptr}}; break;
        default: keys = {{IDOK, u"OK", nullptr}}; break;
    }
    // The handle is kept because WM_DESTROY takes the bar down with the dialog.
    box.bar = platform::user::CreateSoftKeyBar(dialog, keys);
}

void Circle(HDC hdc, const RECT& r, COLORREF fill) {
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ ob = SelectObject(hdc, brush), op = SelectObject(hdc, pen);
    Ellipse(hdc, r.left, r.top, r.right, r.bottom);
    // The old objects go back first: a pen or brush must not be deleted while it is selected into
    // a context.
    SelectObject(hdc, op);
    SelectObject(hdc, ob);
    DeleteObject(pen);
    DeleteObject(brush);
}

void Glyph(HDC hdc, const RECT& r, const char16_t* text, COLORREF color) {
    LOGFONTW lf{};
    // A negative height asks for the height of the characters without internal leading; a 32 pixel
    // square gives -24.
    lf.lfHeight = -(r.bottom - r.top) * 3 / 4;
    lf.lfWeight = FW_BOLD;
    lf.lfPitchAndFamily = FF_SWISS;
    lstrcpynW(lf.lfFaceName, u"Tahoma", LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(hdc, font ? font : GetStockObject(SYSTEM_FONT));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, color);
    RECT box = r;
    DrawTextW(hdc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(hdc, old);
    // Only the created font is deleted; the fallback is a stock object, which is not ours to free.
    if (font) DeleteObject(font);
}

// Simple, recognisable icons: a red disc with a cross, blue discs with a
// question mark or an "i", a yellow triangle with "!".
void DrawBoxIcon(HDC hdc, const RECT& r, UINT icon) {
    switch (icon) {
        case MB_ICONERROR: {
            Circle(hdc, r, RGB(204, 0, 0));
            HPEN pen = CreatePen(PS_SOLID, std::max<int>(2, (r.right - r.left) / 8), RGB(255, 255, 255));
            HGDIOBJ old = SelectObject(hdc, pen);
            // For a 32 pixel icon the inset is 9 and the pen 4 wide, so the strokes run between
            // offsets 9 and 23 and stay inside the disc.
            int inset = (r.right - r.left) * 3 / 10;
            MoveToEx(hdc, r.left + inset, r.top + inset, nullptr);
            LineTo(hdc, r.right - inset, r.bottom - inset);
            MoveToEx(hdc, r.right - inset, r.top + inset, nullptr);
            LineTo(hdc, r.left + inset, r.bottom - inset);
            SelectObject(hdc, old);
            DeleteObject(pen);
            break;
        }
        case MB_ICONQUESTION:
            Circle(hdc, r, RGB(0, 82, 204));
            Glyph(hdc, r, u"?", RGB(255, 255, 255));
            break;
        case MB_ICONEXCLAMATION: {
            // The right and bottom edges of a RECT are exclusive, hence the -1. An icon at (6, 6)
            // of size 32 has its corners at (22, 6), (37, 37) and (6, 37).
            POINT p[3] = {{(r.left + r.right) / 2, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
            HBRUSH brush = CreateSolidBrush(RGB(255, 204, 0));
            HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
            HGDIOBJ ob = SelectObject(hdc, brush), op = SelectObject(hdc, pen);
            Polygon(hdc, p, 3);
            SelectObject(hdc, op);
            SelectObject(hdc, ob);
            DeleteObject(pen);
            DeleteObject(brush);
            // Leaves out the top sixth, where the triangle is too narrow for the mark: at size 32
            // the box starts 5 pixels lower, and the glyph shrinks with it.
            RECT lower{r.left, r.top + (r.bottom - r.top) / 6, r.right, r.bottom};
            Glyph(hdc, lower, u"!", RGB(0, 0, 0));
            break;
        }
        case MB_ICONINFORMATION:
            Circle(hdc, r, RGB(0, 82, 204));
            Glyph(hdc, r, u"i", RGB(255, 255, 255));
            break;
        default: break;
    }
}

void Paint(HWND hwnd, const Box& box) {
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(hwnd, &ps);
    if (!hdc) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    FillSolid(hdc, client, GetSysColor(COLOR_WINDOW));
    int margin = 6;
    RECT text{client.left + margin, client.top + margin, client.right - margin, client.bottom - margin};
    UINT icon = box.type & kIconMask;
    // Any non-zero icon bits reserve the space, even a value for which DrawBoxIcon draws nothing.
    // With a 32 pixel icon and the client at 0, the text starts at 6 + 32 + 6 = 44.
    if (icon) {
        int size = GetSystemMetrics(SM_CXICON);
        if (size <= 0) size = 32;
        RECT r{client.left + margin, client.top + margin, client.left + margin + size, client.top + margin + size};
        DrawBoxIcon(hdc, r, icon);
        text.left = r.right + margin;
    }
    HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    // DT_NOPREFIX shows an ampersand in the text as it is instead of underlining the next letter.
    DrawTextW(hdc, box.text.c_str(), static_cast<int>(box.text.size()), &text, DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(hdc, old);
    EndPaint(hwnd, &ps);
}

// Messages that arrive before WM_INITDIALOG or after WM_DESTROY find no entry in the map and get
// FALSE, which leaves them to the default handling.
INT_PTR BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        Box* box = reinterpret_cast<Box*>(lParam);
        // Stored before the dialog is sized and its bar is made, so messages sent by those steps
        // already find their box.
        Boxes()[hwnd] = box;
        SHINITDLGINFO init{SHIDIM_FLAGS, hwnd, SHIDIF_SIZEDLGFULLSCREEN};
        SHInitDialog(&init);
        MakeSoftKeys(hwnd, *box);
        return TRUE;
    }
    auto it = Boxes().find(hwnd);
    if (it == Boxes().end()) return FALSE;
    Box& box = *it->second;
    switch (message) {
        case WM_PAINT: Paint(hwnd, box); return TRUE;
        case WM_COMMAND:
            // EndDialog gets only non-zero answers, which lets MessageBoxW read 0 or less as a
            // dialog that failed.
            if (int answer = Answer(box.type, wParam)) EndDialog(hwnd, answer);
            return TRUE;
        case WM_DESTROY:
            // The bar may already be gone, so its handle is checked first. Erasing the entry keeps
            // a later window that reuses this handle from finding a dead Box.
            if (box.bar && IsWindow(box.bar)) DestroyWindow(box.bar);
            Boxes().erase(it);
            return TRUE;
        default: return FALSE;
    }
}

}  // namespace

// Returns a copy, so boxes shown later do not change what the caller holds.
std::vector<MessageBoxRecord> MessageBoxHistory() { return TheHistory().boxes; }

std::vector<UINT> BeepHistory() { return TheHistory().beeps; }

void ClearDialogHistory() {
    TheHistory().boxes.clear();
    TheHistory().beeps.clear();
}

}  // namespace platform::controls

using namespace platform::controls;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    std::u16string title = caption ? caption : u"Error";
    Box box;
    box.text = text ? text : u"";
    box.type = type;
    // An index, not a reference: boxes opened while this one is up append to the same vector and
    // may move its elements. The record goes in before the dialog opens, with result 0, so an open
    // box is already visible in the history.
    size_t record = TheHistory().boxes.size();
    TheHistory().boxes.push_back({box.text, title, type, 0});

    DLGTEMPLATE dialog{};
    dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    dialog.title = title.c_str();
    dialog.fontFace = u"System";
    dialog.pointSize = 8;
    dialog.cx = 186;
    dialog.cy = 95;
    // Returns only when the dialog has ended, which is what keeps the pointers to box and title
    // valid for its whole life.
    INT_PTR result = DialogBoxIndirectParamW(nullptr, &dialog, owner, BoxProc, reinterpret_cast<LPARAM>(&box));
    int answer = result > 0 ? static_cast<int>(result) : 0;
    auto& boxes = TheHistory().boxes;
    // The history may have been cleared while the box was open; with record 2 and no entries left,
    // nothing is written.
    if (record < boxes.size()) boxes[record].result = answer;
    return answer;
}

// Makes no sound here: the type is recorded and the call succeeds.
BOOL MessageBeep(UINT type) {
    TheHistory().beeps.push_back(type);
    return TRUE;
}
