#include <algorithm>
#include <cstdlib>

#include "editor/canvas_editor.h"

namespace {

struct PictureRect {
    int left;
    int top;
    int width;
    int height;
};

// The held selection in picture pixels: anchor and cursor are both inside it.
PictureRect SelectionOf(const CCanvasEditor& editor) {
    return {editor.scrollX + std::min(editor.anchorX, editor.cursorX),
            editor.scrollY + std::min(editor.anchorY, editor.cursorY), std::abs(editor.anchorX - editor.cursorX) + 1,
            std::abs(editor.anchorY - editor.cursorY) + 1};
}

}  // namespace

int CCanvasEditor::CopySelection() {
    if (toolbox.GetSelectedType() != kToolSelection || !active) return 0;
    const PictureRect selection = SelectionOf(*this);
    PixelBlock block = {};
    picture.CopyRegion(block, selection.left, selection.top, selection.width, selection.height);
    if (block.bits) {
        pasteBuffer.AttachBitmap(CreateBitmapFromBlock(block));
        std::free(block.bits);
    }
    active = 0;
    InvalidateWithoutErase();
    return 1;
}

int CCanvasEditor::ClearSelection() {
    if (toolbox.GetSelectedType() != kToolSelection || !active) return 0;
    const PictureRect selection = SelectionOf(*this);
    picture.FillRect(selection.left, selection.top, selection.width, selection.height, 0xFFFFFF);
    active = 0;
    InvalidateWithoutErase();
    return 1;
}

void CCanvasEditor::SetPasteMode(bool on) {
    pasteMode = (on && pasteBuffer.bitmap && picture.bitmap) ? 1 : 0;
    if (pasteMode) active = 0;
    InvalidateWithoutErase();
}

int CCanvasEditor::CommitPaste() {
    if (!pasteBuffer.bitmap) return 0;
    picture.DrawSurface(pasteBuffer, scrollX + cursorX, scrollY + cursorY);
    SetPasteMode(false);
    active = 0;
    InvalidateWithoutErase();
    return 1;
}
