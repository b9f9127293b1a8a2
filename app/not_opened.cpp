/*
 * Builds a one-line notice of what could not be opened and why, and passes it to ShowHostNotice.
 */
#include "app/not_opened.h"

#include "platform/host.h"

const WCHAR kClipboardName[] = u"Clipboard";

namespace {

constexpr int kNoticeCapacity = 400;

LPCWSTR Reason(DWORD error) {
    switch (error) {
    case ERROR_FILE_TOO_LARGE:
        return u"too large";
    case ERROR_BAD_FORMAT:
        return u"not a BMP, JPEG, PNG or GIF picture";
    default:
        return u"cannot be read";
    }
}

}  // namespace

void TellNotOpened(LPCWSTR name, DWORD error) {
    WCHAR text[kNoticeCapacity] = u"Not opened: ";
    int used = lstrlenW(text);
    // The limit counts the terminator, so after the 12-character prefix a name is cut at 387
    // characters, and the text stays within its 400.
    lstrcpynW(text + used, name, kNoticeCapacity - used);
    used = lstrlenW(text);
    lstrcpynW(text + used, u": ", kNoticeCapacity - used);
    used = lstrlenW(text);
    lstrcpynW(text + used, Reason(error), kNoticeCapacity - used);
    ShowHostNotice(text);
}

void TellPathNotOpened(const CTextString& path, DWORD error) {
    CTextString name = path.SplitAtLast('\\', false);
    TellNotOpened(name.GetWide() != nullptr ? name.GetWide() : u"", error);
}
