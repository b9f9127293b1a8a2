#include "dialogs/image_properties_dialog.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>

#include "dialogs/modal_dialog.h"
#include "imagefile/image_types.h"
#include "resources/resource_ids.h"

namespace {

// DT_WORDBREAK | DT_EXPANDTABS | DT_TABSTOP with 3 characters a tab stop.
constexpr UINT kTextFormat = 976;
constexpr int kMarginX = 4;  // between the text and the client area's sides
constexpr int kMarginY = 2;  // above and below the text

// One properties dialog runs at a time; its dialog procedure finds it here.
CImagePropertiesDialog* g_activeDialog = nullptr;

// The text is drawn with prefix processing, so an ampersand in a name is
// doubled to show as itself. A value stands after its label in a text of
// `capacity` characters, so what is cut off here would not have shown.
void CopyDisplayed(LPCWSTR value, LPWSTR out, int capacity) {
    int length = 0;
    for (const WCHAR* p = value; p && *p && length < capacity - 1; ++p) {
        out[length++] = *p;
        if (*p == u'&' && length < capacity - 1) out[length++] = u'&';
    }
    out[length] = 0;
}

INT_PTR ImagePropertiesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        if (!g_activeDialog) return FALSE;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        RECT client;
        GetClientRect(dialog, &client);
        g_activeDialog->Draw(dc, client);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_INITDIALOG:
        g_activeDialog = reinterpret_cast<CImagePropertiesDialog*>(lParam);
        if (!g_activeDialog || !SetUpFullScreenDialog(dialog, kImagePropertiesBar, u"Image Properties", false)) {
            EndDialog(dialog, -1);
            return FALSE;
        }
        g_activeDialog->LayOutText(dialog);
        return TRUE;
    case WM_SIZE:
        if (g_activeDialog) g_activeDialog->LayOutText(dialog);
        return FALSE;
    case WM_GETDLGCODE: {
        static constexpr int kKeys[] = {VK_UP, VK_DOWN};
        return IsDialogCodeQueryFor(lParam, kKeys, std::size(kKeys)) ? DLGC_WANTARROWS : 0;
    }
    case WM_KEYDOWN:
        return g_activeDialog && g_activeDialog->KeyDown(dialog, static_cast<int>(wParam)) ? TRUE : FALSE;
    case WM_VSCROLL:
        if (g_activeDialog) g_activeDialog->Scroll(dialog, wParam);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == kDoneCommand) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

CImagePropertiesDialog::CImagePropertiesDialog(HWND owner, const CTextString& fileName, const CTextString& path,
                                               int width, int height, int type)
    : owner(owner), font(nullptr), width(width), height(height), type(type), textHeight(0), scrollY(0) {
    this->fileName.Assign(fileName);
    this->path.Assign(path);

    font = CreateDialogFont(owner, u"Nina", 12);
}

// The strings go after the font, fileName first: in the reverse order of
// their fields.
CImagePropertiesDialog::~CImagePropertiesDialog() {
    if (font) DeleteObject(font);
}

int CImagePropertiesDialog::DoModal() {
    INT_PTR result = RunDialogTemplate(kImagePropertiesTemplate, owner, ImagePropertiesProc, this);
    g_activeDialog = nullptr;
    return DoneOrOtherEnding(result);
}

void CImagePropertiesDialog::FormatText(LPWSTR out, int capacity) {
    if (capacity <= 0) return;
    std::unique_ptr<WCHAR[]> name(new (std::nothrow) WCHAR[capacity]);
    std::unique_ptr<WCHAR[]> fullPath(new (std::nothrow) WCHAR[capacity]);
    if (!name || !fullPath) {
        out[0] = 0;
        return;
    }
    CopyDisplayed(fileName.GetWide(), name.get(), capacity);
    CopyDisplayed(path.GetWide(), fullPath.get(), capacity);
    _snwprintf16(out, static_cast<size_t>(capacity),
                 u"File name:\n\t%s\nPath:\n\t%s\nWidth && height:\n\t%d x %d\nImage type:\n\t%s", name.get(),
                 fullPath.get(), width, height, ImageTypeName(type));
    out[capacity - 1] = 0;
}

std::unique_ptr<WCHAR[]> CImagePropertiesDialog::Text() {
    std::unique_ptr<WCHAR[]> text(new (std::nothrow) WCHAR[kTextCapacity]);
    if (text) FormatText(text.get(), kTextCapacity);
    return text;
}

void CImagePropertiesDialog::Draw(HDC dc, const RECT& client) {
    const std::unique_ptr<WCHAR[]> text = Text();
    if (!text) return;
    // Scrolled, the text runs on below the client area, which clips it.
    const int shownHeight = std::max(textHeight, static_cast<int>(client.bottom - client.top));
    RECT rect = {client.left + kMarginX, client.top + kMarginY - scrollY, client.right - kMarginX,
                 client.top - scrollY + shownHeight - kMarginY};
    HGDIOBJ previousFont = font ? SelectObject(dc, font) : nullptr;
    DrawTextW(dc, text.get(), -1, &rect, kTextFormat);
    if (previousFont) SelectObject(dc, previousFont);
}

void CImagePropertiesDialog::LayOutText(HWND dialog) {
    const std::unique_ptr<WCHAR[]> text = Text();
    if (!text) return;
    // Showing the bar narrows the text, which may then wrap to more lines;
    // the WM_SIZE that the bar brings measures it again.
    RECT client;
    GetClientRect(dialog, &client);
    // The tab stop count fills the format's second byte, where DT_CALCRECT
    // would go, so the text is measured by drawing it where nothing shows:
    // a memory context with no bitmap of its own.
    RECT rect = {client.left + kMarginX, client.top, client.right - kMarginX, client.bottom};
    HDC dc = GetDC(dialog);
    HDC measure = CreateCompatibleDC(dc);
    ReleaseDC(dialog, dc);
    HGDIOBJ previousFont = font ? SelectObject(measure, font) : nullptr;
    const int measured = DrawTextW(measure, text.get(), -1, &rect, kTextFormat);
    if (previousFont) SelectObject(measure, previousFont);
    DeleteDC(measure);
    textHeight = measured + 2 * kMarginY;
    const int page = client.bottom - client.top;
    SCROLLINFO info = {
        sizeof(SCROLLINFO), SIF_ALL, 0, textHeight - 1, static_cast<UINT>(page > 0 ? page : 0), scrollY, 0};
    scrollY = SetScrollInfo(dialog, SB_VERT, &info, TRUE);
    InvalidateRect(dialog, nullptr, TRUE);
}

bool CImagePropertiesDialog::KeyDown(HWND dialog, int key) {
    if (key != VK_UP && key != VK_DOWN) return false;
    Scroll(dialog, key == VK_DOWN ? SB_LINEDOWN : SB_LINEUP);
    return true;
}

void CImagePropertiesDialog::Scroll(HWND dialog, WPARAM request) {
    const int line = FontHeightIn(dialog, font);
    const int now = ScrollForBar(dialog, request, scrollY, line > 0 ? line : 1);
    if (now != scrollY) {
        scrollY = now;
        InvalidateRect(dialog, nullptr, TRUE);
    }
}
