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

// A rectangle of picture pixels.
struct PictureRect {
    int left;
    int top;
    int width;
    int height;
};

// The part of the editor's state that is its own, as the launchers read it:
// the state dump, and the document's path for the desktop window's title
// and the browser page. documentPath is the editor's own string, to be read
// while the editor stands.
struct CanvasEditorSnapshot {
    int32_t cursorX;
    int32_t cursorY;
    int32_t anchorX;
    int32_t anchorY;
    int32_t scrollX;
    int32_t scrollY;
    bool pasteMode;
    int pasteWidth;
    int pasteHeight;
    const CTextString& documentPath;
    int documentType;
};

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
    int AddToolboxItem(int type, HICON icon, ToolboxSelectProc onSelect, int userData);

    // Selection and the paste block. Copy and Clear return 1 when they acted.
    int CopySelection();
    int ClearSelection();
    void SetPasteMode(bool on);
    int CommitPaste();
    // The system clipboard beside the program's own block. Offering puts the
    // block there for other programs (Copy does, after it acts). Pasting
    // takes a picture another program offers there as the block and floats
    // it as Paste does; with no picture there, the program's own block
    // floats. 0, or the error of an offered picture that cannot be read
    // (ERROR_FILE_TOO_LARGE past the picture limit), the block and the
    // screen then left as they were.
    void OfferPasteBlock();
    DWORD PasteClipboard();

    // Document commands: kDocumentDone, or a negative code on failure (the
    // window procedure reports any result below zero). A cancelled browser
    // or dialog changes nothing: Open gives kDocumentCancelled, New the
    // dialog's own non-zero result, Save As, Copy To and Paste From
    // kDocumentDone.
    static constexpr int kDocumentDone = 0;
    static constexpr int kDocumentCancelled = 1;
    static constexpr int kDocumentFailed = -1;
    static constexpr int kDocumentNoSelection = -8;  // Copy To without a held selection
    int NewDocument();
    int OpenDocument(bool intoPasteBuffer);
    int OpenPath(const CTextString& path);
    // The work an earlier session left unsaved, brought back at start-up in
    // place of the blank picture: the bitmap (taken over) with its document
    // path and type, as a picture not yet saved.
    int RestoreDocument(HBITMAP bitmap, const CTextString& path, int type);
    int Save();
    int SaveAs(bool selectionOnly);
    int CopyTo();
    int PasteFrom();
    int ShowProperties();
    // Saves the whole picture under the path without asking, as Save As
    // does once a name is chosen: the path becomes the document's and the
    // type written its type. For a picture saved from around the phone (the
    // browser's "Save to disk").
    int SaveTo(const CTextString& path);

    // Whether the picture differs from the one last opened or saved; a
    // picture taken back to that point counts as unchanged.
    bool IsModified() const;
    // Moves on whenever the picture changes, taken back or done again
    // included, so that a copy taken at one count is stale at another.
    unsigned long ChangeCount() const;
    // A picture brought in as unsaved work counts as modified until saved.
    void MarkModified();

    CanvasEditorSnapshot Snapshot() const;

    // The fields keep a fixed order, which splits some of their groups, and
    // the access changes along it: public are the fields the main window,
    // start-up, the settings and the choosers work with.

    // The view. Of displayFlags only kShowToolbox means something: the strip
    // is drawn; whoever changes it changes the toolbox's own visibility with
    // it. menuBar is the same handle as the program's g_menuBar: the main
    // window sets both when it is made and clears both when it is destroyed.
    uint32_t displayFlags;
    HWND menuBar;
    HWND window;

private:
    int32_t cursorX;
    int32_t cursorY;
    // The fixed corner of a selection, part of the action under way; it
    // moves with the view when the view scrolls.
    int32_t anchorX;
    int32_t anchorY;
    int32_t scrollX;
    int32_t scrollY;

public:
    // Drawing resources: the cursor icons, which start-up gives their images.
    CCursorIcon selectCursor;
    CCursorIcon penDownCursor;
    CCursorIcon penUpCursor;
    CCursorIcon eraserCursor;

    // The action under way: a selection drawn or held, or the pen down
    // (active); the paste block floating at the cursor (pasteMode). At most
    // one of them is set.
    int32_t active;

private:
    int32_t pasteMode;

public:
    // Back to the view: whether the cursor wraps at the picture's edges.
    int32_t cursorWrap;

private:
    // Drawing resources the editor makes and owns; the toolbox draws its
    // labels with labelFont.
    HFONT labelFont;
    HPEN selectionPen;
    HFONT smallFont;

    // The paste block, kept until the next Copy or Paste From.
    CImageSurface pasteBuffer;

public:
    // The document's pixels, with the pen: its penWidth and penColor are the
    // current pen width and colour, which the choosers and the settings set.
    CImageSurface picture;
    // The strip; its selected item's type is the current tool.
    CToolbox toolbox;

private:
    // The rest of the document: the path Save writes to (empty: Save asks)
    // and the image type last read or written, -1 before any.
    CTextString documentPath;
    int documentType;
    // Each state the picture reaches by a step of its own gets a number;
    // savedState is the number of the state last opened or saved, or
    // kNeverSaved for a picture that no file holds.
    static constexpr unsigned long kNeverSaved = ~0UL;
    unsigned long pictureState;
    unsigned long lastState;
    unsigned long savedState;
    unsigned long changeCount;

    // Client pixels the next refresh copies again besides the square around
    // the cursor: where the overlay was last drawn (icon, outline, frame or
    // eraser square), and what the pen has drawn since.
    RECT refreshExtent;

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
    // With the pen as it is set: the stroke's first dot at the cursor, and a
    // segment from the pen point to the cursor.
    void DotAtCursor();
    void SegmentToCursor();
    // A step is under way: the picture reaches a state of its own.
    void BeginStep();
    // The pixels changed within the step under way.
    void NoteChange();
    // The picture as it stands is the one its document's file holds.
    void MarkUnmodified();
    // The held selection in picture pixels: anchor and cursor both lie inside.
    PictureRect SelectionRect() const;
    // Under the document commands: target is picture or pasteBuffer, typeOut
    // documentType or null.
    int LoadPicture(const CTextString& path, CImageSurface& target, int* typeOut);
    int SavePicture(const CTextString& path, bool selectionOnly, int* typeOut);

    friend int DrawPenWidthLabel(HDC dc, const RECT* rect, void* editor);
    // The editor's unit tests and benchmarks set up views and documents
    // through it.
    friend class CanvasEditorProbe;
};

// Toolbox draw callbacks; drawData is the editor.
int DrawColorSwatch(HDC dc, const RECT* rect, void* editor);
int DrawPenWidthLabel(HDC dc, const RECT* rect, void* editor);
