/*
 * Records changes to the picture and hands them back for undo and redo. A change in place runs
 * BeginPixelStep, then Keep for each rectangle before it is drawn on; a replaced picture enters
 * through AddPictureStep. The steps lie oldest first, and position_ divides those to take back
 * from those to do again. StepBack and StepForward only move position_ and return the step; the
 * caller makes the exchange and then calls Recount. bytes_ follows the total the steps are charged
 * for, which Trim holds down by dropping steps.
 */
#include "editor/undo_history.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// What the allocator adds to each block it hands out: its header and the
// rounding of the size.
constexpr size_t kAllocationOverhead = 16;
// The deepest pixels a bitmap has; a row of a square holds at most
// kTileSize of them.
constexpr int kLargestDepth = 32;

// Counts stored rows with their padding: 101 pixels at 24 bits take 304 bytes in a DIB section, so
// 50 rows count 15,200. No bitmap, or a failed query, counts as 0.
size_t BitmapBytes(HBITMAP bitmap) {
    BITMAP facts = {};
    if (!bitmap || GetObjectW(bitmap, sizeof facts, &facts) == 0) return 0;
    const int64_t rows = facts.bmHeight < 0 ? -int64_t{facts.bmHeight} : facts.bmHeight;
    return static_cast<size_t>(int64_t{facts.bmWidthBytes} * rows);
}

}  // namespace

CUndoStep::~CUndoStep() {
    if (other.bitmap) DeleteObject(other.bitmap);
}

bool CUndoHistory::ReadRows(CImageSurface& picture, Rows& rows) {
    DIBSECTION facts = {};
    // GetObjectW fills a whole DIBSECTION only for a bitmap whose pixels can be reached directly.
    // The depth limit is what keeps SwapTile's row buffer large enough.
    if (!picture.bitmap || GetObjectW(picture.bitmap, sizeof facts, &facts) != sizeof facts || !facts.dsBm.bmBits ||
        facts.dsBm.bmBitsPixel == 0 || facts.dsBm.bmBitsPixel > kLargestDepth)
        return false;
    rows.bits = static_cast<uint8_t*>(facts.dsBm.bmBits);
    rows.stride = facts.dsBm.bmWidthBytes;
    rows.width = facts.dsBm.bmWidth;
    rows.height = facts.dsBm.bmHeight;
    rows.bitsPerPixel = facts.dsBm.bmBitsPixel;
    rows.bottomUp = facts.dsBmih.biHeight > 0;
    return rows.width > 0 && rows.height > 0;
}

// y counts from the top of the picture. In a bottom-up bitmap of 100 rows, y = 0 is stored row 99.
uint8_t* CUndoHistory::RowStart(const Rows& rows, int y) {
    const int64_t stored = rows.bottomUp ? rows.height - 1 - int64_t{y} : y;
    return rows.bits + stored * rows.stride;
}

// At 24 bits and a width of 100, column 1 covers pixels 64 to 99: firstByte is 192 and rowBytes
// 300 - 192 = 108. Since 64 pixels fill whole bytes at any depth, neighbouring squares never share
// a byte.
void CUndoHistory::TileSpan(const Rows& rows, int column, int row, size_t& firstByte, size_t& rowBytes, int& top,
                            int& height) {
    const int64_t left = int64_t{column} * kTileSize;
    const int64_t right = std::min<int64_t>(left + kTileSize, rows.width);
    // Whole bytes that hold the square's pixels, whatever the depth.
    firstByte = static_cast<size_t>(left * rows.bitsPerPixel / 8);
    rowBytes = static_cast<size_t>((right * rows.bitsPerPixel + 7) / 8) - firstByte;
    top = row * kTileSize;
    height = std::min(kTileSize, rows.height - top);
}

void CUndoHistory::CopyTile(const Rows& rows, const CUndoTile& tile, bool fromPicture) {
    size_t firstByte = 0, rowBytes = 0;
    int top = 0, height = 0;
    TileSpan(rows, tile.column, tile.row, firstByte, rowBytes, top, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* picture = RowStart(rows, top + y) + firstByte;
        uint8_t* kept = tile.bytes.get() + static_cast<size_t>(y) * rowBytes;
        if (fromPicture) {
            std::memcpy(kept, picture, rowBytes);
        } else {
            std::memcpy(picture, kept, rowBytes);
        }
    }
}

void CUndoHistory::SwapTile(const Rows& rows, CUndoTile& tile) {
    size_t firstByte = 0, rowBytes = 0;
    int top = 0, height = 0;
    TileSpan(rows, tile.column, tile.row, firstByte, rowBytes, top, height);
    // Row by row through a buffer of one row of a square, which three
    // block copies move faster than a swap byte by byte.
    uint8_t row[kTileSize * kLargestDepth / 8];
    for (int y = 0; y < height; ++y) {
        uint8_t* picture = RowStart(rows, top + y) + firstByte;
        uint8_t* kept = tile.bytes.get() + static_cast<size_t>(y) * rowBytes;
        std::memcpy(row, picture, rowBytes);
        std::memcpy(picture, kept, rowBytes);
        std::memcpy(kept, row, rowBytes);
    }
}

void CUndoHistory::BeginPixelStep(CImageSurface& picture, unsigned long before, unsigned long after) {
    EndStep();
    // The steps to do again hold pixels that fit the picture as it is now, so they must go before
    // it changes.
    DropRedo();
    if (!ReadRows(picture, rows_)) {
        // Changes that no step keeps would make every older step wrong.
        Clear();
        // Set after Clear, which resets the state to None. Keep then does nothing, while Recording
        // still returns true.
        recording_ = RecordState::Lost;
        return;
    }
    columns_ = (rows_.width + kTileSize - 1) / kTileSize;
    const int tileRows = (rows_.height + kTileSize - 1) / kTileSize;
    kept_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(tileRows), 0);
    auto step = std::make_unique<CUndoStep>();
    step->stateBefore = before;
    step->stateAfter = after;
    step->width = rows_.width;
    step->height = rows_.height;
    step->bitsPerPixel = rows_.bitsPerPixel;
    step->bytes = sizeof(CUndoStep);
    // With redo gone, the new step is both the last in the list and the one just before position_;
    // Keep and Trim rely on this.
    Add(std::move(step));
    recording_ = RecordState::Keeping;
}

void CUndoHistory::Keep(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    if (recording_ != RecordState::Keeping) return;
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, rows_.width);
    bottom = std::min<int64_t>(bottom, rows_.height);
    if (right <= left || bottom <= top) return;
    // The right and bottom edges are exclusive, hence the - 1: a span from 60 to 128 touches
    // columns 0 and 1, and one to 129 also column 2.
    for (int64_t row = top / kTileSize; row <= (bottom - 1) / kTileSize; ++row) {
        for (int64_t column = left / kTileSize; column <= (right - 1) / kTileSize; ++column) {
            uint8_t& kept = kept_[static_cast<size_t>(row * columns_ + column)];
            // The first copy holds the pixels from before the step; a second would store ones
            // already drawn over.
            if (kept) continue;
            CUndoTile tile = {static_cast<int>(column), static_cast<int>(row), nullptr};
            size_t firstByte = 0, rowBytes = 0;
            int tileTop = 0, height = 0;
            TileSpan(rows_, tile.column, tile.row, firstByte, rowBytes, tileTop, height);
            const size_t size = rowBytes * static_cast<size_t>(height);
            const size_t cost = size + kAllocationOverhead;
            // Older steps make room before the square is taken, so the
            // history never holds more than its budget.
            Trim(cost);
            // Trim may have cleared the history and freed the step under way, so steps_.back() is
            // used only after this check.
            if (recording_ != RecordState::Keeping) return;
            tile.bytes.reset(new (std::nothrow) uint8_t[size]);
            if (!tile.bytes) {
                Clear();
                recording_ = RecordState::Lost;
                return;
            }
            CopyTile(rows_, tile, true);
            CUndoStep& step = *steps_.back();
            // The list is charged by capacity: growing from 4 to 8 entries adds four tiles' size,
            // and a push that fits adds nothing.
            const size_t listed = step.tiles.capacity();
            step.tiles.push_back(std::move(tile));
            const size_t growth = (step.tiles.capacity() - listed) * sizeof(CUndoTile);
            step.bytes += cost + growth;
            bytes_ += cost + growth;
            kept = 1;
        }
    }
}

void CUndoHistory::EndStep() { recording_ = RecordState::None; }

void CUndoHistory::AddPictureStep(unsigned long before, unsigned long after, CUndoDocument& other) {
    EndStep();
    DropRedo();
    auto step = std::make_unique<CUndoStep>();
    step->stateBefore = before;
    step->stateAfter = after;
    step->replacesPicture = true;
    step->other = other;
    // The assignment copied the handle; clearing it here leaves the step as the only owner, whose
    // destructor deletes the bitmap.
    other.bitmap = nullptr;
    step->bytes = sizeof(CUndoStep) + BitmapBytes(step->other.bitmap);
    Add(std::move(step));
    Trim();
}

// With three steps and position_ 3, this returns steps_[2] and leaves position_ at 2; StepForward
// then returns the same step and restores 3.
CUndoStep* CUndoHistory::StepBack() {
    EndStep();
    if (position_ == 0) return nullptr;
    --position_;
    return steps_[static_cast<size_t>(position_)].get();
}

CUndoStep* CUndoHistory::StepForward() {
    EndStep();
    if (position_ == static_cast<int>(steps_.size())) return nullptr;
    ++position_;
    return steps_[static_cast<size_t>(position_ - 1)].get();
}

void CUndoHistory::ExchangePixels(CUndoStep& step, CImageSurface& picture) {
    Rows rows;
    // The squares' byte offsets are worked out from the picture's size and depth, so with any
    // other geometry they would reach the wrong bytes or run outside the bitmap.
    if (!ReadRows(picture, rows) || rows.width != step.width || rows.height != step.height ||
        rows.bitsPerPixel != step.bitsPerPixel)
        return;
    for (CUndoTile& tile : step.tiles) SwapTile(rows, tile);
}

// Swapped squares keep their size, so only picture steps are counted again. Trim may drop the step
// itself, so the caller must not use it afterwards.
void CUndoHistory::Recount(CUndoStep& step) {
    if (!step.replacesPicture) return;
    bytes_ -= step.bytes;
    step.bytes = sizeof(CUndoStep) + BitmapBytes(step.other.bitmap);
    bytes_ += step.bytes;
    Trim();
}

void CUndoHistory::Clear() {
    steps_.clear();
    position_ = 0;
    bytes_ = 0;
    recording_ = RecordState::None;
}

void CUndoHistory::DropRedo() {
    while (RedoCount() > 0) DropBack();
}

void CUndoHistory::Add(std::unique_ptr<CUndoStep> step) {
    bytes_ += step->bytes;
    steps_.push_back(std::move(step));
    ++position_;
}

void CUndoHistory::Trim(size_t room) {
    // The newest step is the one before the position: the one under way or
    // just made, done again, or (after a step back) the next older one.
    auto over = [&](size_t limit) { return bytes_ + room > limit; };
    while (over(kBudgetBytes) && position_ > 1) DropFront();
    while (over(kBudgetBytes) && RedoCount() > 0) DropBack();
    // One step between 63 and 64 MiB may stay although it exceeds the budget. Beyond 64 everything
    // goes, and the state is read first because Clear resets it.
    if (!over(kStepLimitBytes)) return;
    const bool underWay = recording_ == RecordState::Keeping;
    Clear();
    if (underWay) recording_ = RecordState::Lost;
}

void CUndoHistory::DropFront() {
    bytes_ -= steps_.front()->bytes;
    steps_.pop_front();
    // Every remaining step moves down one index, so position_ follows; DropBack removes a step
    // beyond position_ and leaves it alone.
    --position_;
}

void CUndoHistory::DropBack() {
    bytes_ -= steps_.back()->bytes;
    steps_.pop_back();
}
