/*
 * Keeps the state of the picture editor's window and draws it: the picture, the tool strip below
 * it and an overlay with the cursor, the selection outline or a floating block. Cursor and anchor
 * are client pixels, so the picture point under the cursor is the scroll position plus the cursor;
 * the movement code changes scroll and cursor together to hold that point. DrawOverlay records in
 * refreshExtent what it covered, NoteSegment adds pen strokes to it, and RefreshAroundCursor
 * copies the picture back over that area before drawing the overlay anew. Layout has to run with
 * the window before anything is drawn, since the client area is measured from it.
 */
#include "editor/canvas_editor.h"

#include <algorithm>
#include <cstdlib>

#include "shared/dialog_helpers.h"

namespace {

constexpr COLORREF kSelectionColor = 0x404040;
constexpr LPCWSTR kFontFace = u"Nina";

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Union(const RECT& a, const RECT& b) {
    // An empty operand is left out; otherwise an unused extent of all zeros would stretch the
    // result to the client origin.
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECT Intersection(const RECT& a, const RECT& b) {
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    // Rectangles that don't meet would give inverted edges, so they yield the all-zero rectangle
    // instead.
    return IsEmpty(r) ? RECT{} : r;
}

bool FontHasHeight(HFONT font, int height) {
    // For a null handle, or one the system no longer knows, this answers false, which makes the
    // caller create a new font.
    LOGFONTW facts = {};
    return font && GetObjectW(font, sizeof facts, &facts) > 0 && facts.lfHeight == height;
}

}  // namespace

CCanvasEditor::CCanvasEditor()
    : displayFlags(15),
      menuBar(nullptr),
      window(nullptr),
      cursorX(0),
      cursorY(0),
      anchorX(0),
      anchorY(0),
      scrollX(0),
      scrollY(0),
      active(0),
      pasteMode(0),
      cursorWrap(0),
      labelFont(nullptr),
      selectionPen(nullptr),
      smallFont(nullptr),
      documentType(-1),
      pictureState(0),
      lastState(0),
      savedState(0),
      changeCount(0),
      refreshExtent{} {
    selectionPen = CreatePen(PS_DASH, 1, kSelectionColor);
    const int dpi = ScreenPixelsPerInch(nullptr);
    labelFont = CreatePointFont(dpi, kFontFace, 8, FW_HEAVY);
    toolbox.SetFont(labelFont);
    smallFont = CreatePointFont(dpi, kFontFace, 6, FW_BOLD);
}

CCanvasEditor::~CCanvasEditor() {
    if (labelFont) DeleteObject(labelFont);
    if (selectionPen) DeleteObject(selectionPen);
    if (smallFont) DeleteObject(smallFont);
}

RECT CCanvasEditor::ClientRect() {
    // Without a window the area stays all zeros, so sizes worked out from it don't come from
    // uninitialised memory.
    RECT client = {};
    if (window) GetClientRect(window, &client);
    return client;
}

int CCanvasEditor::StripTop() { return ClientRect().bottom - toolbox.GetHeight(); }

// The client pixels that show picture: the area above the strip, cut down to the picture's size
// when that is smaller. With a 240 x 268 client area, a strip of 26 and a picture of 100 x 400, it
// is 100 wide and 242 high. The scroll position plays no part, so the result stays valid while a
// move scrolls.
RECT CCanvasEditor::ViewRect() {
    const RECT c = ClientRect();
    const int strip = toolbox.GetHeight();
    RECT view;
    view.left = c.left;
    view.top = c.top;
    view.right = std::min<LONG>(c.right, c.left + picture.width);
    view.bottom = std::min<LONG>(c.bottom - strip, c.top + picture.height);
    return view;
}

void CCanvasEditor::EnsureDrawingResources() {
    // The global editor is built before there is a device to ask for the
    // screen's resolution, and a device's end takes its objects with it:
    // remake what is missing or was made for another resolution.
    const int dpi = ScreenPixelsPerInch(window);
    // GetObjectType gives 0 for a null handle and for one that no longer exists, so both lead to a
    // new pen.
    if (GetObjectType(selectionPen) != OBJ_PEN) selectionPen = CreatePen(PS_DASH, 1, kSelectionColor);
    if (!FontHasHeight(labelFont, PointFontHeight(dpi, 8))) {
        // The type is checked first because the handle may have gone with its device; only one
        // that is still a font is deleted.
        if (GetObjectType(labelFont) == OBJ_FONT) DeleteObject(labelFont);
        labelFont = CreatePointFont(dpi, kFontFace, 8, FW_HEAVY);
        // The toolbox was given the old handle, so it must get the new one whenever the font is
        // remade.
        toolbox.SetFont(labelFont);
    }
    if (!FontHasHeight(smallFont, PointFontHeight(dpi, 6))) {
        if (GetObjectType(smallFont) == OBJ_FONT) DeleteObject(smallFont);
        smallFont = CreatePointFont(dpi, kFontFace, 6, FW_BOLD);
    }
}

void CCanvasEditor::Layout(HWND newWindow) {
    // This comes first: the resolution, the client area and the device context below are all taken
    // from the member.
    window = newWindow;
    toolbox.ReadDeviceFacts();
    EnsureDrawingResources();
    const RECT c = ClientRect();
    const int strip = toolbox.GetHeight();
    HDC dc = GetDC(window);
    // Picture and paste buffer are bound with the same size, the client area without the strip.
    picture.BindToDevice(dc, c.right - c.left, c.bottom - strip - c.top);
    pasteBuffer.BindToDevice(dc, c.right - c.left, c.bottom - strip - c.top);
    ReleaseDC(window, dc);
    toolbox.Layout({c.left, c.bottom - strip, c.right, c.bottom});
}

void CCanvasEditor::PaintBeyondPicture(HDC dc, const RECT& area) {
    // Client pixels right of and below the picture show the background; the
    // block copies leave them alone, so the overlay drawn there last time
    // would otherwise stay.
    const LONG pictureRight = picture.width - scrollX;
    const LONG pictureBottom = picture.height - scrollY;
    HBRUSH background = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    if (area.right > pictureRight) {
        // This part takes the full height of the area and the one below stops at the picture's
        // right edge, so they don't overlap. With an unscrolled picture of 100 x 50 in an area of
        // 240 x 242, the first covers columns 100 to 239 and the second columns 0 to 99 from row
        // 50 down.
        RECT right = {std::max(area.left, pictureRight), area.top, area.right, area.bottom};
        ::FillRect(dc, &right, background);
    }
    if (area.bottom > pictureBottom) {
        RECT below = {area.left, std::max(area.top, pictureBottom), std::min(area.right, pictureRight), area.bottom};
        if (below.right > below.left) ::FillRect(dc, &below, background);
    }
    // The border lines lie just outside the picture, on the background that was painted over a
    // moment ago, so they have to be drawn again.
    if (area.right > pictureRight || area.bottom > pictureBottom) DrawPictureBorders(dc);
}

void CCanvasEditor::DrawPictureBorders(HDC dc) {
    const RECT c = ClientRect();
    const int stripTop = c.bottom - toolbox.GetHeight();
    HGDIOBJ previous = SelectObject(dc, GetStockObject(BLACK_PEN));
    if (picture.width < c.right - c.left) {
        MoveToEx(dc, c.left + picture.width, c.top, nullptr);
        // LineTo leaves out its end point, hence the extra 1. For a picture of 100 x 50 this line
        // fills rows 0 to 50 of column 100 and the other one columns 0 to 100 of row 50, so they
        // meet in the corner.
        LineTo(dc, c.left + picture.width, std::min<LONG>(stripTop, c.top + picture.height + 1));
    }
    if (picture.height < stripTop - c.top) {
        MoveToEx(dc, c.left, c.top + picture.height, nullptr);
        LineTo(dc, std::min<LONG>(c.right, c.left + picture.width + 1), c.top + picture.height);
    }
    SelectObject(dc, previous);
}

void CCanvasEditor::DrawWindow(HDC dc) {
    const RECT c = ClientRect();
    const int stripTop = c.bottom - toolbox.GetHeight();
    const RECT view = {c.left, c.top, c.right, stripTop};
    picture.BlitTo(dc, view, scrollX, scrollY);
    // A redraw asked for without erasing still shows the background beyond
    // the picture, never what the overlay or the strip left there.
    PaintBeyondPicture(dc, view);
    if (displayFlags & kShowToolbox) toolbox.Draw(dc);
    // The overlay comes last so that a cursor reaching into the strip shows on top of it.
    DrawOverlay(dc);
}

// Draws what belongs to the current mode and tool and replaces refreshExtent with the area it
// covered, so a caller that needs the previous extent must read it first. Right and bottom of the
// extent are exclusive. The context's pen and brush are put back at the end, which keeps the
// editor's own pen from staying selected in it.
void CCanvasEditor::DrawOverlay(HDC dc) {
    HGDIOBJ previousPen = GetCurrentObject(dc, OBJ_PEN);
    HGDIOBJ previousBrush = GetCurrentObject(dc, OBJ_BRUSH);
    const int stripTop = StripTop();

    if (pasteMode) {
        const int left = cursorX;
        const int top = cursorY;
        const int right = left + pasteBuffer.width;
        // In paste mode the cursor is the block's top left corner. The block is cut off at the
        // strip, and one that starts at or below the strip isn't copied at all.
        const int bottom = std::min(top + pasteBuffer.height, stripTop);
        if (bottom > top) pasteBuffer.BlitTo(dc, {left, top, right, bottom}, 0, 0);
        SelectObject(dc, selectionPen);
        const POINT frame[5] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}, {left, bottom}};
        const bool reachesStrip = stripTop <= top + pasteBuffer.height;
        // The points run from bottom left over the top to bottom right and back. Leaving out the
        // fifth omits the bottom edge, so a block that reaches the strip looks open there.
        Polyline(dc, frame, reachesStrip ? 4 : 5);
        refreshExtent = {left, top, right + 1, bottom + 1};
    } else {
        refreshExtent = {};
        switch (toolbox.GetSelectedType()) {
        case kToolSelection:
            if (active) {
                SelectObject(dc, selectionPen);
                const POINT outline[5] = {
                    {cursorX, cursorY}, {anchorX, cursorY}, {anchorX, anchorY}, {cursorX, anchorY}, {cursorX, cursorY}};
                Polyline(dc, outline, 5);
                // The cursor can be on either side of the anchor, so the edges are sorted. The
                // extra 1 takes in the last column and row, which the outline itself occupies.
                refreshExtent = {std::min(cursorX, anchorX), std::min(cursorY, anchorY), std::max(cursorX, anchorX) + 1,
                                 std::max(cursorY, anchorY) + 1};
            }
            selectCursor.Draw(dc, cursorX, cursorY);
            refreshExtent = Union(refreshExtent, selectCursor.Extent(cursorX, cursorY));
            break;
        case kToolPen: {
            CCursorIcon& icon = active ? penDownCursor : penUpCursor;
            icon.Draw(dc, cursorX, cursorY);
            refreshExtent = icon.Extent(cursorX, cursorY);
            break;
        }
        case kToolEraser:
            if (active) {
                // The division drops the remainder: a width of 5 gives 2, so the square spans
                // cursorX - 2 to cursorX + 2, and the exclusive right edge of the extent is
                // cursorX + 3.
                const int half = picture.penWidth / 2;
                SelectObject(dc, GetStockObject(WHITE_BRUSH));
                SelectObject(dc, GetStockObject(BLACK_PEN));
                const POINT square[4] = {{cursorX - half, cursorY - half},
                                         {cursorX + half, cursorY - half},
                                         {cursorX + half, cursorY + half},
                                         {cursorX - half, cursorY + half}};
                Polygon(dc, square, 4);
                // A stored width is taken unchecked: a negative one draws the same square.
                const int reach = std::abs(half);
                refreshExtent = {cursorX - reach, cursorY - reach, cursorX + reach + 1, cursorY + reach + 1};
            } else {
                eraserCursor.Draw(dc, cursorX, cursorY);
                refreshExtent = eraserCursor.Extent(cursorX, cursorY);
            }
            break;
        // Any other tool draws nothing here and leaves the extent empty.
        default:
            break;
        }
    }
    // Only what lies in the window needs covering later; a stored pen width
    // near the integer limit would otherwise make an extent whose size does
    // not fit in an int.
    refreshExtent = Intersection(refreshExtent, ClientRect());
    if (previousPen) SelectObject(dc, previousPen);
    if (previousBrush) SelectObject(dc, previousBrush);
}

// Restores the picture under the old overlay and draws the new one directly into the window,
// without waiting for WM_PAINT. Does nothing before the editor has a window.
void CCanvasEditor::RefreshAroundCursor(bool whole) {
    if (!window) return;
    HDC dc = GetDC(window);
    const RECT c = ClientRect();
    const int stripTop = c.bottom - toolbox.GetHeight();
    const int s = GetSystemMetrics(SM_CXSMICON);
    // A floating block or an open selection can span much of the view, so these cases copy all of
    // it; otherwise the surroundings of the cursor are enough.
    const bool partial = !whole && !pasteMode && !(toolbox.GetSelectedType() == kToolSelection && active);
    // The overlay may have moved away from where it was drawn last, and the
    // pen may have drawn beyond the square: the copy covers those as well.
    const RECT before = refreshExtent;
    const RECT square = {cursorX - s, cursorY - s, cursorX + s, cursorY + s};
    RECT area;
    if (partial) {
        area = Union(square, before);
        area.bottom = std::min<LONG>(area.bottom, stripTop);
        // Client column area.left shows picture column scrollX + area.left, so the source has to
        // start there and not at the scroll position alone.
        picture.BlitTo(dc, area, scrollX + area.left, scrollY + area.top);
    } else {
        area = {c.left, c.top, c.right, stripTop};
        picture.BlitTo(dc, area, scrollX, scrollY);
    }
    PaintBeyondPicture(dc, area);
    DrawOverlay(dc);
    ReleaseDC(window, dc);
    // Whatever the overlay drew into the strip, before or now, is drawn over
    // by the strip again.
    const RECT reach = Union(Union(square, before), refreshExtent);
    // With the strip at row 242, an icon size of 16 and the cursor at row 230, the square ends at
    // 246 and reaches the strip, so at least rows 242 to 257 are invalidated. The strip is
    // repainted later by the window's normal painting.
    if ((displayFlags & kShowToolbox) && (whole || reach.bottom >= stripTop)) {
        RECT strip = {reach.left, stripTop, reach.right, std::max<LONG>(reach.bottom, stripTop + s)};
        InvalidateRect(window, &strip, TRUE);
    }
}

namespace {

// One axis of a scroll step: the view moves a step toward the sign of
// direction, no further than the picture allows, and the cursor keeps its
// picture point.
void ScrollAxis(int32_t& cursor, int32_t& scroll, int direction, int viewSize, int pictureSize, int step) {
    // A picture that fits into the view has nothing to scroll, and the subtraction below would
    // give a negative limit.
    if (pictureSize <= viewSize || direction == 0) return;
    const int m = pictureSize - viewSize;
    const int next = direction < 0 ? std::max(0, scroll - step) : std::min(scroll + step, m);
    // The cursor moves against the scroll by the same amount. With a view of 240, a picture of 400
    // and a step of 20, scroll 150 stops at the limit 160 and a cursor at 239 goes to 229: both
    // times picture column 389.
    cursor += scroll - next;
    scroll = next;
}

// One axis of the drawing rule: a cursor past an edge of the view wraps to
// the picture's other side when wrapping is on and it has left the picture;
// otherwise it stays on that edge and scrollStep(direction) scrolls the view.
template <typename ScrollStepFn>
bool MoveDrawingAxis(int32_t& cursor, int32_t& scroll, int viewStart, int viewEnd, int pictureSize, bool wrap,
                     ScrollStepFn scrollStep) {
    // The result says that the cursor was past an edge, even when the view could not scroll. With
    // wrapping on, a view from 0 to 240 and a picture of 400, scroll 0 and cursor -1 become scroll
    // 160 and cursor 239, the picture's last column.
    if (cursor < viewStart) {
        if (wrap && scroll + cursor < 0) {
            cursor = viewEnd - 1;
            scroll = pictureSize - (viewEnd - viewStart);
        } else {
            cursor = viewStart;
            scrollStep(-1);
        }
        return true;
    }
    if (cursor >= viewEnd) {
        if (wrap && scroll + cursor >= pictureSize) {
            cursor = viewStart;
            scroll = 0;
        } else {
            // The cursor is put on the edge first, and the scroll step then carries it back with
            // the picture: scroll 100 and cursor 245 become 239, then with a step of 20 scroll 120
            // and cursor 219. Swapping the two lines would lose the picture point.
            cursor = viewEnd - 1;
            scrollStep(1);
        }
        return true;
    }
    return false;
}

// One axis of the selection rule: where the picture is larger than the
// view, a cursor past an edge stays on it and the view scrolls a step if it
// can; the cursor and the anchor keep their picture points. True when it
// scrolled.
bool MoveSelectionAxis(int32_t& cursor, int32_t& anchor, int32_t& scroll, int viewStart, int viewEnd, int pictureSize,
                       int step) {
    const int viewSize = viewEnd - viewStart;
    // Where the whole picture fits, the cursor isn't held at the edge here and keeps the position
    // the caller gave it.
    if (viewSize >= pictureSize) return false;
    int next = scroll;
    if (cursor < viewStart) {
        cursor = viewStart;
        // The outer min, like the outer max in the other branch, keeps a step from going the wrong
        // way: a scroll of 170 past a limit of 160 stays at 170 when the cursor leaves at the far
        // end.
        next = std::min(scroll, std::max(0, scroll - step));
    } else if (cursor >= viewEnd) {
        cursor = viewEnd - 1;
        next = std::max(scroll, std::min(pictureSize - viewSize, scroll + step));
    }
    if (next == scroll) return false;
    const int shift = scroll - next;
    cursor += shift;
    // The anchor shifts by the same amount and may end up outside the view, even negative, when
    // the selection is larger than the view.
    anchor += shift;
    scroll = next;
    return true;
}

// One axis of a floating block's movement: pos is the block's first
// column (or row), size its width (or height).
bool MoveBlockAxis(int32_t& pos, int32_t& scroll, int size, int viewStart, int viewEnd, int pictureSize, bool wrap,
                   int step) {
    const int viewSize = viewEnd - viewStart;
    // The block has left the view only when not one of its columns shows, so up to this point it
    // may hang over either edge.
    if (pos + size > viewStart && pos >= viewEnd) {
        if (scroll + pos >= pictureSize) {
            if (!wrap) {
                // At the picture's end the block stops with its first column still in view, so it
                // can't get lost.
                pos = viewEnd - 1;
            } else {
                // Wrapped round, the block shows just its last column: with a size of 50 and a
                // view starting at 0, it lies from -49 to 0.
                pos = viewStart - size + 1;
                scroll = 0;
            }
        } else {
            const int m = std::max(0, pictureSize - viewSize);
            const int next = std::min(scroll + step, m);
            // While there is picture left, the view follows the block. With a view of 240, a
            // picture of 400 and a step of 20, scroll 100 and position 240 become 120 and 220, the
            // same picture column 340.
            pos -= next - scroll;
            scroll = next;
        }
        return true;
    }
    if (pos + size <= viewStart) {
        // At scroll 0 the view can't go further back, so the block either stops with its last
        // column in view or wraps to the picture's far end.
        if (scroll < 1) {
            if (!wrap) {
                pos = viewStart - size + 1;
            } else {
                scroll = std::max(0, pictureSize - viewSize);
                pos = viewEnd - 1;
            }
        } else {
            const int next = std::max(0, scroll - step);
            pos += scroll - next;
            scroll = next;
        }
        return true;
    }
    return false;
}

}  // namespace

// A direction of 0 leaves that axis alone, which lets the drawing cursor scroll one axis at a
// time. The anchor isn't moved here.
void CCanvasEditor::ScrollStep(int dx, int dy) {
    const RECT view = ViewRect();
    ScrollAxis(cursorX, scrollX, dx, view.right - view.left, picture.width, kScrollStep);
    ScrollAxis(cursorY, scrollY, dy, view.bottom - view.top, picture.height, kScrollStep);
}

bool CCanvasEditor::MoveDrawingCursor(int dx, int dy, const RECT& view) {
    cursorX += dx;
    cursorY += dy;
    const bool movedX = MoveDrawingAxis(cursorX, scrollX, view.left, view.right, picture.width, cursorWrap,
                                        [this](int direction) { ScrollStep(direction, 0); });
    const bool movedY = MoveDrawingAxis(cursorY, scrollY, view.top, view.bottom, picture.height, cursorWrap,
                                        [this](int direction) { ScrollStep(0, direction); });
    // Both axes are worked out before they are combined; calling them inside the || would skip the
    // vertical move whenever the horizontal one returned true.
    return movedX || movedY;
}

bool CCanvasEditor::MoveSelectionCursor(int dx, int dy, const RECT& view) {
    cursorX += dx;
    cursorY += dy;
    const bool movedX = MoveSelectionAxis(cursorX, anchorX, scrollX, view.left, view.right, picture.width, kScrollStep);
    const bool movedY =
        MoveSelectionAxis(cursorY, anchorY, scrollY, view.top, view.bottom, picture.height, kScrollStep);
    return movedX || movedY;
}

// Moves the floating block by its top left corner, which the cursor holds in paste mode. True when
// the block had left the view on either axis and was brought back, scrolled or wrapped.
bool CCanvasEditor::MovePasteBlock(int dx, int dy, const RECT& view) {
    cursorX += dx;
    cursorY += dy;
    const bool wrap = cursorWrap != 0;
    const bool movedX =
        MoveBlockAxis(cursorX, scrollX, pasteBuffer.width, view.left, view.right, picture.width, wrap, kScrollStep);
    const bool movedY =
        MoveBlockAxis(cursorY, scrollY, pasteBuffer.height, view.top, view.bottom, picture.height, wrap, kScrollStep);
    return movedX || movedY;
}

void CCanvasEditor::SetDisplayFlags(uint32_t flags) {
    if ((displayFlags & kShowToolbox) && !(flags & kShowToolbox)) {
        const RECT c = ClientRect();
        // Hiding the strip gives its rows to the picture, so the largest vertical scroll shrinks.
        // For a picture 400 high in a client area 268 high the limit is 132, and a scrollY of 158
        // comes back to it.
        const int a = picture.height - (c.bottom - c.top);
        if (a > 0 && scrollY > a) scrollY = a;
    }
    displayFlags = flags;
}

void CCanvasEditor::InvalidateWithoutErase() {
    // Erasing isn't needed because DrawWindow paints the background beyond the picture itself, and
    // leaving it out avoids flicker.
    if (window) InvalidateRect(window, nullptr, FALSE);
}

// Takes a stroke in picture coordinates and adds the client area it may have touched to
// refreshExtent, so the next partial refresh copies it too. Segments add up until DrawOverlay
// replaces the extent.
void CCanvasEditor::NoteSegment(int fromX, int fromY, int toX, int toY) {
    // A stored width is taken unchecked: the reach is worked out wide and
    // kept to the client area.
    const int64_t reach = std::abs(int64_t{picture.penWidth}) / 2 + 1;
    const RECT c = ClientRect();
    auto x = [&](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v - scrollX, c.left, c.right)); };
    auto y = [&](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v - scrollY, c.top, c.bottom)); };
    // With a width of 5 the reach is 3, so an unscrolled stroke from column 10 to 30 gives 7 to
    // 34, the right edge exclusive. The coordinates are widened before the reach is added, so
    // values near the integer limit don't overflow.
    const RECT segment = {x(int64_t{std::min(fromX, toX)} - reach), y(int64_t{std::min(fromY, toY)} - reach),
                          x(int64_t{std::max(fromX, toX)} + reach + 1), y(int64_t{std::max(fromY, toY)} + reach + 1)};
    refreshExtent = Union(refreshExtent, segment);
}

CanvasEditorSnapshot CCanvasEditor::Snapshot() const {
    return {.cursorX = cursorX,
            .cursorY = cursorY,
            .anchorX = anchorX,
            .anchorY = anchorY,
            .scrollX = scrollX,
            .scrollY = scrollY,
            .pasteMode = pasteMode != 0,
            .pasteWidth = pasteBuffer.width,
            .pasteHeight = pasteBuffer.height,
            .documentPath = documentPath,
            .documentType = documentType};
}

// States are compared by number: saved at state 3, the picture counts as modified once BeginStep
// has moved it to 4.
bool CCanvasEditor::IsModified() const { return pictureState != savedState; }

unsigned long CCanvasEditor::ChangeCount() const { return changeCount; }

// Only the saved side changes; the picture keeps its state number, and a later MarkUnmodified
// makes the two equal again.
void CCanvasEditor::MarkModified() { savedState = kNeverSaved; }

void CCanvasEditor::MarkUnmodified() { savedState = pictureState; }

void CCanvasEditor::BeginStep() {
    // The number comes from lastState and not from pictureState, so a new step doesn't reuse a
    // number handed out earlier, even if pictureState has been set back.
    pictureState = ++lastState;
    ++changeCount;
}

// Counts a change without starting a new state, so the answer of IsModified stays as it was.
void CCanvasEditor::NoteChange() { ++changeCount; }

void CCanvasEditor::SetCursorWrap(bool on) { cursorWrap = on ? 1 : 0; }

int CCanvasEditor::NewPicture(int width, int height) {
    const RECT c = ClientRect();
    const int strip = toolbox.GetHeight();
    // The middle of the picture or of the client area, whichever is nearer to the left edge: in a
    // client area 240 wide, a picture of 100 gives 50 and one of 400 gives 120.
    cursorX = std::min(width / 2, (c.right - c.left) / 2);
    cursorY = std::min(width / 2, (c.bottom - c.top) / 2 - strip / 2);
    scrollX = 0;
    scrollY = 0;
    HBITMAP blank = CreateBlankBitmap(width, height);
    // The new bitmap is attached only once it exists, so on failure the editor keeps the picture
    // it had.
    if (!blank) return -1;
    picture.AttachBitmap(blank);
    active = 0;
    return 0;
}
