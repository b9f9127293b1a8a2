// The editor: the picture and the paste block, the on-canvas cursor, the
// view's scroll position, the action under way, the drawing resources and
// the toolbox strip whose selected item is the current tool. Positions are
// client pixels of the main window; the picture point under a client point
// is the scroll position plus that point.
#pragma once

#include <cstdint>

#include "editor/cursor_icon.h"
#include "editor/image_surface.h"
#include "imagefile/text_string.h"
#include "input/toolbox.h"
#include "platform/windows.h"

class CCanvasEditor {
public:
    static constexpr int kScrollStep = 15;
    static constexpr uint32_t kShowToolbox = 2;

    CCanvasEditor();
    virtual ~CCanvasEditor();
    CCanvasEditor(const CCanvasEditor&) = delete;
    CCanvasEditor& operator=(const CCanvasEditor&) = delete;

    // View and geometry.
    void Layout(HWND window);
    void DrawWindow(HDC dc);
    void DrawOverlay(HDC dc);
    // Redraws straight to the window: a square around the cursor, or the
    // whole view when whole is true.
    void RefreshAroundCursor(bool whole);
    // The part of the client area in which picture pixels show.
    RECT ViewRect();
    // Each reports whether it clamped, scrolled or wrapped.
    bool MoveDrawingCursor(int dx, int dy, const RECT& view);
    bool MoveSelectionCursor(int dx, int dy, const RECT& view);
    bool MovePasteBlock(int dx, int dy, const RECT& view);
    void ScrollStep(int dx, int dy);
    void SetDisplayFlags(uint32_t flags);
    void SetCursorWrap(bool on);
    // 0, or -1 when the bitmap cannot be made (the picture is kept).
    int NewPicture(int width, int height);

    // Tools.
    void SelectTool(int tool);
    void MoveCursor(int dx, int dy);
    void StylusDown(int x, int y);
    void StylusMove(int x, int y);
    void StylusUp(int x, int y);
    // The action key: pen down or up, start or drop a selection, place a paste.
    void SetActive(bool on);
    void PenStrokeToCursor();
    void EraserStrokeToCursor();
    // With the pen as it is set: the stroke's first dot at the cursor, and a
    // segment from the pen point to the cursor.
    void DotAtCursor();
    void SegmentToCursor();
    int AddToolboxItem(int type, HICON icon, ToolboxSelectProc onSelect, int userData);

    // Selection and the paste block. Copy and Clear return 1 when they acted.
    int CopySelection();
    int ClearSelection();
    void SetPasteMode(bool on);
    int CommitPaste();

    // Document commands: 0 on success, a negative code on failure.
    int NewDocument();
    int OpenDocument(bool intoPasteBuffer);
    int OpenPath(const CTextString& path);
    int LoadPicture(const CTextString& path, CImageSurface& target, int* typeOut);
    int Save();
    int SaveAs(bool selectionOnly);
    int SavePicture(const CTextString& path, bool selectionOnly, int* typeOut);
    int CopyTo();
    int PasteFrom();
    int ShowProperties();

    RECT ClientRect();
    int StripTop();
    // Fonts and the selection pen, remade when missing or made for another
    // screen resolution.
    void EnsureDrawingResources();
    void DrawPictureBorders(HDC dc);
    // Fills the part of area (client pixels) that lies beyond the picture
    // with the background and draws the picture's borders again.
    void PaintBeyondPicture(HDC dc, const RECT& area);
    // Asks for a redraw of the whole window, keeping its background.
    void InvalidateWithoutErase();
    // Notes for the next refresh what a segment of the current pen between
    // two picture points can touch: a stylus drag or a wrap draws far from
    // the cursor's square.
    void NoteSegment(int fromX, int fromY, int toX, int toY);

    uint32_t displayFlags;
    HWND menuBar;
    HWND window;
    int32_t cursorX;
    int32_t cursorY;
    int32_t anchorX;
    int32_t anchorY;
    int32_t scrollX;
    int32_t scrollY;
    CCursorIcon selectCursor;
    CCursorIcon penDownCursor;
    CCursorIcon penUpCursor;
    CCursorIcon eraserCursor;
    int32_t active;
    int32_t pasteMode;
    int32_t cursorWrap;
    HFONT labelFont;
    HPEN selectionPen;
    HFONT smallFont;
    CImageSurface pasteBuffer;
    CImageSurface picture;
    CToolbox toolbox;
    CTextString documentPath;
    int documentType;
    // Client pixels the next refresh copies again besides the square around
    // the cursor: where the overlay was last drawn (icon, outline, frame or
    // eraser square), and what the pen has drawn since.
    RECT refreshExtent;
};

// Toolbox draw callbacks; drawData is the editor.
int DrawColorSwatch(HDC dc, const RECT* rect, void* editor);
int DrawPenWidthLabel(HDC dc, const RECT* rect, void* editor);
