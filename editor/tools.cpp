/*
 * Turns cursor steps and stylus touches into strokes, selections and placed pastes. The stylus
 * handlers convert a point into a step from the current cursor and go through MoveCursor, so both
 * inputs share one path. SetActive starts a stroke with a dot or a selection with an anchor, and
 * MoveCursor extends it while `active` is set. DotAtCursor has to run before SegmentToCursor,
 * because it begins the step and places the pen from which the first segment runs. Paste mode
 * comes before the tools: moves then shift the block, and activation commits it.
 */
#include <algorithm>
#include <cstdint>

#include "editor/canvas_editor.h"

namespace {

constexpr COLORREF kEraserColor = 0xFFFFFF;

// Puts the eraser's pen (white, twice the width) on the picture for the
// life of the object.
class EraserPen {
public:
    // The initialisers read the old width and colour before the body replaces them. A width of 3
    // becomes 6; 2,000,000,000 doubles to 4,000,000,000 in 64 bits and is clamped to
    // 2,147,483,647.
    explicit EraserPen(CImageSurface& surface) : surface_(surface), width_(surface.penWidth), color_(surface.penColor) {
        // A stored width is taken unchecked; doubling the largest must not overflow.
        surface_.penWidth = static_cast<int32_t>(std::clamp<int64_t>(int64_t{2} * width_, INT32_MIN, INT32_MAX));
        surface_.penColor = kEraserColor;
    }
    ~EraserPen() {
        surface_.penWidth = width_;
        surface_.penColor = color_;
    }
    // A copy would put the saved pen back a second time, at the end of its own life.
    EraserPen(const EraserPen&) = delete;
    EraserPen& operator=(const EraserPen&) = delete;

private:
    CImageSurface& surface_;
    int32_t width_;
    COLORREF color_;
};

}  // namespace

void CCanvasEditor::SelectTool(int tool) {
    active = 0;
    InvalidateWithoutErase();
    SetPasteMode(false);
    toolbox.SelectType(tool);
    InvalidateWithoutErase();
}

void CCanvasEditor::MoveCursor(int dx, int dy) {
    const RECT view = ViewRect();
    if (pasteMode) {
        RefreshAroundCursor(MovePasteBlock(dx, dy, view));
        return;
    }
    switch (toolbox.GetSelectedType()) {
    case kToolSelection: {
        const bool moved = active ? MoveSelectionCursor(dx, dy, view) : MoveDrawingCursor(dx, dy, view);
        RefreshAroundCursor(moved);
        break;
    }
    case kToolPen:
    case kToolEraser: {
        const bool moved = MoveDrawingCursor(dx, dy, view);
        // An active tool draws even when the cursor did not move; the stroke functions refresh
        // with false themselves, so only a real move needs the second refresh.
        if (active) {
            if (toolbox.GetSelectedType() == kToolPen) {
                PenStrokeToCursor();
            } else {
                EraserStrokeToCursor();
            }
            if (moved) RefreshAroundCursor(true);
        } else {
            RefreshAroundCursor(moved);
        }
        break;
    }
    default:
        break;
    }
}

void CCanvasEditor::StylusDown(int x, int y) {
    if (y >= StripTop()) return;
    MoveCursor(x - cursorX, y - cursorY);
    // The cursor is moved first so that the dot or anchor lands under the stylus. In paste mode
    // SetActive(true) would commit the block at first touch, so a touch only moves it.
    if (!pasteMode) SetActive(true);
}

void CCanvasEditor::StylusMove(int x, int y) {
    if (y < StripTop()) MoveCursor(x - cursorX, y - cursorY);
}

void CCanvasEditor::StylusUp(int x, int y) {
    if (y < StripTop()) {
        MoveCursor(x - cursorX, y - cursorY);
        // A selection stays held for Copy, Clear and Copy To.
        if (toolbox.GetSelectedType() != kToolSelection) {
            active = 0;
            InvalidateWithoutErase();
        }
        return;
    }
    // The strip answers to the lift, not the touch. The stroke and paste mode are ended before the
    // tapped item is handled.
    active = 0;
    InvalidateWithoutErase();
    SetPasteMode(false);
    toolbox.HandleTap(x);
}

void CCanvasEditor::SetActive(bool on) {
    if (pasteMode && on) {
        CommitPaste();
        active = 0;
        SetPasteMode(false);
    } else {
        active = on ? 1 : 0;
        if (on) {
            switch (toolbox.GetSelectedType()) {
            case kToolSelection:
                if (picture.bitmap) {
                    // The anchor is kept in the cursor's own coordinates, without the scroll
                    // offset that DotAtCursor adds.
                    anchorX = cursorX;
                    anchorY = cursorY;
                } else {
                    active = 0;
                }
                break;
            case kToolPen:
                DotAtCursor();
                RefreshAroundCursor(false);
                break;
            case kToolEraser: {
                {
                    EraserPen eraser(picture);
                    DotAtCursor();
                }
                RefreshAroundCursor(false);
                break;
            }
            default:
                break;
            }
        }
    }
    InvalidateWithoutErase();
}

// Picture coordinates are scroll plus cursor: a scroll of 100 and a cursor at 20 give 120. The
// step and the segment are noted before the picture is touched.
void CCanvasEditor::DotAtCursor() {
    const int x = scrollX + cursorX;
    const int y = scrollY + cursorY;
    BeginStep();
    NoteSegment(x, y, x, y);
    picture.MoveTo(x, y);
}

void CCanvasEditor::SegmentToCursor() {
    const int x = scrollX + cursorX;
    const int y = scrollY + cursorY;
    NoteChange();
    NoteSegment(picture.penX, picture.penY, x, y);
    picture.LineTo(x, y);
}

void CCanvasEditor::PenStrokeToCursor() {
    SegmentToCursor();
    RefreshAroundCursor(false);
}

void CCanvasEditor::EraserStrokeToCursor() {
    // The refresh comes after the pen is put back: the eraser square is drawn
    // from the stored width, as every redraw of the window draws it.
    {
        EraserPen eraser(picture);
        SegmentToCursor();
    }
    RefreshAroundCursor(false);
}

int CCanvasEditor::AddToolboxItem(int type, HICON icon, ToolboxSelectProc onSelect, int userData) {
    // These two items draw themselves with the editor as context, so they show the pen's current
    // colour and width; the icon is ignored for them.
    if (type == kToolColour) return toolbox.AddCustomItem(type, onSelect, userData, DrawColorSwatch, this);
    if (type == kToolPenWidth) return toolbox.AddCustomItem(type, onSelect, userData, DrawPenWidthLabel, this);
    return toolbox.AddItem(type, icon, onSelect, userData);
}

int DrawColorSwatch(HDC dc, const RECT* rect, void* editor) {
    HBRUSH brush = CreateSolidBrush(static_cast<CCanvasEditor*>(editor)->picture.penColor);
    FillRect(dc, rect, brush);
    DeleteObject(brush);
    return 0;
}

int DrawPenWidthLabel(HDC dc, const RECT* rect, void* editor) {
    auto* owner = static_cast<CCanvasEditor*>(editor);
    // The longest text, "-2147483648 px", takes 14 units and a terminator.
    WCHAR text[32];
    wsprintfW(text, u"%d px", owner->picture.penWidth);
    HGDIOBJ previousFont = SelectObject(dc, owner->smallFont);
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    RECT area = *rect;
    DrawTextW(dc, text, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetBkMode(dc, previousMode);
    if (previousFont) SelectObject(dc, previousFont);
    return 0;
}
