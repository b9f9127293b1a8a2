// The paste block and the system clipboard: out as a packed 24-bit bitmap,
// which the platform offers to other programs as PNG and BMP; in from any
// picture type another program offers, read by the program's own readers.
#include <cstring>

#include "editor/canvas_editor.h"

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

