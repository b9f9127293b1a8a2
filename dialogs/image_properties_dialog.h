// Shows, read-only, the file name, path, size and file type of the picture
// being edited, drawn as text in a full-screen dialog with a Done soft key.
#pragma once

#include <memory>

#include "imagefile/text_string.h"
#include "platform/windows.h"

class CImagePropertiesDialog {
public:
    static constexpr int kTextCapacity = 2000;

    // The font is sized from the owner's context.
    CImagePropertiesDialog(HWND owner, const CTextString& fileName, const CTextString& path, int width, int height,
                           int type);
    virtual ~CImagePropertiesDialog();
    CImagePropertiesDialog(const CImagePropertiesDialog&) = delete;
    CImagePropertiesDialog& operator=(const CImagePropertiesDialog&) = delete;

    // 0 Done, -1 when the dialog cannot run, 1 for any other ending.
    int DoModal();

    // The text the dialog shows, ready for DrawText with prefix processing;
    // a picture without a file shows empty values.
    void FormatText(LPWSTR out, int capacity);
    // The text formatted in a new buffer of kTextCapacity characters; null
    // when there is no memory for it.
    std::unique_ptr<WCHAR[]> Text();
    void Draw(HDC dc, const RECT& client);
    // Measures the text for the dialog's client area and, when it is taller,
    // shows the scroll bar; Up and Down then scroll a line at a time.
    void LayOutText(HWND dialog);
    bool KeyDown(HWND dialog, int key);
    // A line or a page, as a WM_VSCROLL request asks.
    void Scroll(HWND dialog, WPARAM request);

    HWND owner;
    HFONT font;
    int width;
    int height;
    int type;
    CTextString path;
    CTextString fileName;
    int textHeight;  // of the whole text with its margins, in pixels
    int scrollY;     // how far the text is scrolled up, in pixels
};
