// The steps of the picture that can be taken back and done again. A step
// keeps only what it changed: a step that changes pixels in place keeps
// squares of the picture's own rows, each taken just before its first pixel
// changes; a step that replaced the whole picture keeps the other picture
// with its document. Taking a step back or doing it again exchanges what it
// keeps with what the picture holds, so one step serves both ways. All the
// steps together stay within a budget beside the picture, the oldest
// dropped first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "editor/image_surface.h"
#include "imagefile/file_stamp.h"
#include "imagefile/text_string.h"

// What a step that replaced the whole picture keeps of the other one: the
// bitmap, which the step owns, its document and the view that showed it.
struct CUndoDocument {
    HBITMAP bitmap = nullptr;
    CTextString path;
    int type = -1;
    FileStamp stamp = {};
    unsigned long savedState = 0;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
};

// A square of picture pixels: the bytes of its rows, top row first.
struct CUndoTile {
    int column;
    int row;
    std::unique_ptr<uint8_t[]> bytes;
};

class CUndoStep {
public:
    CUndoStep() = default;
    ~CUndoStep();
    CUndoStep(const CUndoStep&) = delete;
    CUndoStep& operator=(const CUndoStep&) = delete;

    // The numbers of the picture's states before and after the step.
    unsigned long stateBefore = 0;
    unsigned long stateAfter = 0;
    bool replacesPicture = false;
    // A step in place: the picture's size and depth its squares were taken
    // from, and the squares.
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<CUndoTile> tiles;
    CUndoDocument other;
    // What the step holds, counted against the budget as the memory it
    // takes: its squares' bytes with what the allocator adds to each, and
    // its list of them.
    size_t bytes = 0;
};

class CUndoHistory {
public:
    // The largest step kept: a step alone is kept up to this size.
    static constexpr size_t kStepLimitBytes = size_t{64} << 20;
    // What the steps together hold: older ones go first to stay within it.
    // The mebibyte under the limit leaves the rest of the program's working
    // memory room within the picture + 72 MiB of a whole process.
    static constexpr size_t kBudgetBytes = size_t{63} << 20;
    // The side of a square of pixels kept at once: a thin stroke keeps
    // little beyond what it covers (12 KB a square at 24 bits), and a step
    // over the whole picture costs few allocations.
    static constexpr int kTileSize = 64;

    CUndoHistory() = default;
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;

    // A step that changes picture's pixels in place begins; the steps that
    // could be done again are dropped.
    void BeginPixelStep(CImageSurface& picture, unsigned long before, unsigned long after);
    // Keeps the pixels of the rectangle [left, right) x [top, bottom) that
    // the step under way has not kept yet, before they change.
    void Keep(int64_t left, int64_t top, int64_t right, int64_t bottom);
    // True while a step is under way: from its beginning to the next step,
    // a move through the history, or EndStep.
    bool Recording() const { return recording_ != RecordState::None; }
    void EndStep();
    // A step that replaced the whole picture, keeping what it replaced
    // (other's bitmap is taken over; other is left empty).
    void AddPictureStep(unsigned long before, unsigned long after, CUndoDocument& other);

    // The step to take back or do again, or null when there is none. The
    // caller exchanges it with the picture (ExchangePixels for a step in
    // place, its own fields for a picture step) and then calls Recount.
    CUndoStep* StepBack();
    CUndoStep* StepForward();
    // Exchanges the step's squares with the picture's pixels; a picture of
    // another size or depth than they were taken from is left alone.
    static void ExchangePixels(CUndoStep& step, CImageSurface& picture);
    // After an exchange, the step's size may have changed.
    void Recount(CUndoStep& step);

    void Clear();
    int UndoCount() const { return position_; }
    int RedoCount() const { return static_cast<int>(steps_.size()) - position_; }
    size_t Bytes() const { return bytes_; }

private:
    enum class RecordState { None, Keeping, Lost };

    // The picture's rows as the step under way reaches them.
    struct Rows {
        uint8_t* bits = nullptr;
        int64_t stride = 0;
        int width = 0;
        int height = 0;
        int bitsPerPixel = 0;
        bool bottomUp = true;
    };
    static bool ReadRows(CImageSurface& picture, Rows& rows);
    static uint8_t* RowStart(const Rows& rows, int y);
    // The bytes of a square's rows within a row, and the square's pixel rows.
    static void TileSpan(const Rows& rows, int column, int row, size_t& firstByte, size_t& rowBytes, int& top,
                         int& height);
    static void CopyTile(const Rows& rows, const CUndoTile& tile, bool fromPicture);
    static void SwapTile(const Rows& rows, CUndoTile& tile);

    void DropRedo();
    void Add(std::unique_ptr<CUndoStep> step);
    // Drops the oldest steps, then the furthest ones to do again, until the
    // history fits its budget with room bytes more; the newest step stays
    // while it fits the step limit, and is lost (with the step under way)
    // when it does not.
    void Trim(size_t room = 0);
    void DropFront();
    void DropBack();

    std::deque<std::unique_ptr<CUndoStep>> steps_;
    // Steps before position_ can be taken back, the rest done again.
    int position_ = 0;
    size_t bytes_ = 0;

    RecordState recording_ = RecordState::None;
    Rows rows_;
    int columns_ = 0;
    std::vector<uint8_t> kept_;
};
