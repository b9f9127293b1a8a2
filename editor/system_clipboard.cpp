// The paste block and the system clipboard: out as a packed 24-bit bitmap,
// which the platform offers to other programs as PNG and BMP; in from any
// picture type another program offers, read by the program's own readers.
#include <cstring>

#include "editor/canvas_editor.h"
#include "imagefile/picture_file.h"

namespace {

// The picture types another program may offer, the lossless ones first.
const LPCWSTR kPictureTypes[] = {u"image/png", u"image/bmp", u"image/jpeg", u"image/gif"};
const WCHAR kPicturePrefix[] = u"image/";
constexpr int kFormatNameCapacity = 64;

// The first picture among the clipboard's formats, in the order above, else
// any other picture type; 0 for none.
UINT OfferedPictureFormat() {
    UINT other = 0;
    UINT best = 0;
    int bestRank = static_cast<int>(sizeof kPictureTypes / sizeof kPictureTypes[0]);
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        WCHAR name[kFormatNameCapacity] = {};
        if (GetClipboardFormatNameW(format, name, kFormatNameCapacity) == 0) {
            continue;
        }
        for (int rank = 0; rank < bestRank; ++rank) {
            if (lstrcmpW(name, kPictureTypes[rank]) == 0) {
                best = format;
                bestRank = rank;
            }
        }
        if (other == 0 && wcsncmp16(name, kPicturePrefix, static_cast<size_t>(lstrlenW(kPicturePrefix))) == 0) {
            other = format;
        }
    }
    return best != 0 ? best : other;
}

}  // namespace

void CCanvasEditor::OfferPasteBlock() {
    CSurfaceRows rows(pasteBuffer);
    const PixelBlock& block = rows.block;
    if (block.bits == nullptr) {
        return;
    }
    const size_t pixelBytes = static_cast<size_t>(block.bytesPerRow) * static_cast<size_t>(block.height);
    HLOCAL dib = LocalAlloc(LPTR, sizeof(BITMAPINFOHEADER) + pixelBytes);
    if (dib == nullptr) {
        return;
    }
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = block.width;
    header.biHeight = block.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(pixelBytes);
    std::memcpy(dib, &header, sizeof header);
    std::memcpy(static_cast<uint8_t*>(dib) + sizeof header, block.bits, pixelBytes);
    if (!OpenClipboard(window)) {
        LocalFree(dib);
        return;
    }
    EmptyClipboard();
    if (SetClipboardData(CF_DIB, dib) == nullptr) {
        LocalFree(dib);
    }
    CloseClipboard();
}

DWORD CCanvasEditor::PasteClipboard() {
    if (!OpenClipboard(window)) {
        SetPasteMode(true);
        return ERROR_SUCCESS;
    }
    UINT format = OfferedPictureFormat();
    if (format == 0) {
        CloseClipboard();
        SetPasteMode(true);
        return ERROR_SUCCESS;
    }
    HANDLE data = GetClipboardData(format);
    HBITMAP bitmap = nullptr;
    DWORD error = ERROR_SUCCESS;
    if (data == nullptr) {
        error = GetLastError();
    } else {
        SetLastError(ERROR_SUCCESS);
        bitmap = ReadPictureBytes(static_cast<const uint8_t*>(data), LocalSize(data), nullptr);
        error = bitmap == nullptr ? GetLastError() : ERROR_SUCCESS;
    }
    CloseClipboard();
    if (bitmap == nullptr) {
        return error != ERROR_SUCCESS ? error : ERROR_BAD_FORMAT;
    }
    pasteBuffer.AttachBitmap(bitmap);
    SetPasteMode(true);
    return ERROR_SUCCESS;
}
