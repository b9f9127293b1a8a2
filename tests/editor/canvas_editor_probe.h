// The editor's own state, which its callers reach only through its
// operations: the unit tests and benchmarks put the cursor, the view and
// the document where a case needs them and read them back.
#pragma once

#include <cstdint>

#include "editor/canvas_editor.h"

class CanvasEditorProbe {
public:
    explicit CanvasEditorProbe(CCanvasEditor& editor)
        : cursorX(editor.cursorX),
          cursorY(editor.cursorY),
          anchorX(editor.anchorX),
          anchorY(editor.anchorY),
          scrollX(editor.scrollX),
          scrollY(editor.scrollY),
          pasteMode(editor.pasteMode),
          pasteBuffer(editor.pasteBuffer),
          documentPath(editor.documentPath),
          documentType(editor.documentType),
          history(editor.history) {}

    int32_t& cursorX;
    int32_t& cursorY;
    int32_t& anchorX;
    int32_t& anchorY;
    int32_t& scrollX;
    int32_t& scrollY;
    int32_t& pasteMode;
    CImageSurface& pasteBuffer;
    CTextString& documentPath;
    int& documentType;
    CUndoHistory& history;
};
