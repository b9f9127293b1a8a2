/*
 * Copy takes the held selection's pixels into pasteBuffer, Clear fills them with white, and
 * CommitPaste draws pasteBuffer into the picture at the cursor.
 */
#include <algorithm>
#include <cstdlib>

#include "editor/canvas_editor.h"

PictureRect CCanvasEditor::SelectionRect() const {
    // Both corners count, hence the + 1: with scrollX 100, anchorX 30 and cursorX 20, left is 120
    // and width 11.
    return {scrollX + std::min(anchorX, cursorX), scrollY + std::min(anchorY, cursorY), std::abs(anchorX - cursorX) + 1,
            std::abs(anchorY - cursorY) + 1};
}

int CCanvasEditor::CopySelection() {
    if (toolbox.GetSelectedType() != kToolSelection || !active) return 0;
    const PictureRect selection = SelectionRect();
    PixelBlock block = {};
    picture.CopyRegion(block, selection.left, selection.top, selection.width, selection.height);
    // When the copy yields no pixels, the earlier paste block stays.
    if (block.bits) pasteBuffer.AttachBitmap(CreateBitmapFromBlock(block));
    active = 0;
    InvalidateWithoutErase();
    return 1;
}

int CCanvasEditor::ClearSelection() {
    if (toolbox.GetSelectedType() != kToolSelection || !active) return 0;
    const PictureRect selection = SelectionRect();
    BeginStep();
    picture.FillRect(selection.left, selection.top, selection.width, selection.height, 0xFFFFFF);
    active = 0;
    InvalidateWithoutErase();
    return 1;
}

void CCanvasEditor::SetPasteMode(bool on) {
    // Asking for paste mode without a block or a picture turns it off instead.
    pasteMode = (on && pasteBuffer.bitmap && picture.bitmap) ? 1 : 0;
    if (pasteMode) active = 0;
    InvalidateWithoutErase();
}

int CCanvasEditor::CommitPaste() {
    if (!pasteBuffer.bitmap) return 0;
    BeginStep();
    picture.DrawSurface(pasteBuffer, scrollX + cursorX, scrollY + cursorY);
    SetPasteMode(false);
    active = 0;
    InvalidateWithoutErase();
    return 1;
}
