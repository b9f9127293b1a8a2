// The clipboard: the program's own data, and the pictures the backend finds
// offered by other programs. A picture the program sets as CF_DIB is handed
// to the backend when the clipboard closes; another program's pictures
// appear as registered formats named by their MIME types and are read from
// the backend only when the program asks for one.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/per_device.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace platform::user {

namespace {

// Registered formats are numbered from here up, as on the phone.
constexpr UINT kFirstRegisteredFormat = 0xC000;
// The least a bitmap header may take; the fields PictureOfDib reads all lie within it.
constexpr size_t kInfoHeaderSize = 40;
constexpr uint32_t kUncompressed = 0;

// Sole owner of a local memory block, freed with it. Moving leaves the source null; assignment
// swaps, so the block held before is freed when the source is destroyed.
struct LocalBlock {
    HLOCAL handle = nullptr;
    LocalBlock() = default;
    explicit LocalBlock(HLOCAL h) : handle(h) {}
    LocalBlock(LocalBlock&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
    LocalBlock& operator=(LocalBlock&& other) noexcept {
        std::swap(handle, other.handle);
        return *this;
    }
    ~LocalBlock() { LocalFree(handle); }
};

// The registered names and the program's own data outlast a close; the outside offer is asked for
// anew after each open, and fetched blocks go at close.
struct Clipboard {
    bool open = false;
    bool changed = false;
    std::vector<std::u16string> registered;  // format kFirstRegisteredFormat + i
    std::map<UINT, LocalBlock> own;
    // Another program's offer, asked of the backend once an open.
    bool outsideKnown = false;
    std::vector<UINT> outside;
    std::map<UINT, LocalBlock> fetched;
};

PerDevice<Clipboard> g_clipboard;

// Null unless the clipboard is open, which is how the calls that read or change its data refuse to
// work on a closed one.
Clipboard* OpenBoard() {
    Clipboard* board = g_clipboard.Get();
    return board && board->open ? board : nullptr;
}

// The same name, compared exactly, gets the same number each time. The first name is 0xC000, the
// third 0xC002. Entries must never be removed or reordered, since the number is the position.
UINT Register(Clipboard& board, std::u16string_view name) {
    for (size_t i = 0; i < board.registered.size(); ++i)
        if (board.registered[i] == name) return kFirstRegisteredFormat + UINT(i);
    board.registered.emplace_back(name);
    return kFirstRegisteredFormat + UINT(board.registered.size() - 1);
}

// The reverse of Register. The lower bound is tested first so the unsigned subtraction cannot
// wrap. The pointer goes stale once Register adds a name.
const std::u16string* FormatName(const Clipboard& board, UINT format) {
    if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= board.registered.size()) return nullptr;
    return &board.registered[format - kFirstRegisteredFormat];
}

// The flag is set before the backend is looked for, so having no backend also counts as an answer
// for this open.
void LearnOutside(Clipboard& board) {
    if (board.outsideKnown) return;
    board.outsideKnown = true;
    Backend* backend = Device::Get().backend();
    if (!backend) return;
    for (const std::string& type : backend->ClipboardPictureTypes())
        board.outside.push_back(Register(board, Utf8ToWide(type)));
}

// Little-endian, assembled from single bytes so p needs no alignment: 28 00 00 00 gives 40.
uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The picture of a packed 24- or 32-bit bitmap, as other programs take it;
// null for any other form, which stays the program's own.
std::shared_ptr<ClipboardPicture> PictureOfDib(const uint8_t* dib, size_t size) {
    if (size < kInfoHeaderSize) return nullptr;
    const uint32_t headerSize = Read32(dib);
    const int32_t width = int32_t(Read32(dib + 4));
    const int32_t height = int32_t(Read32(dib + 8));
    const uint16_t bits = uint16_t(dib[14] | dib[15] << 8);
    // INT32_MIN has no positive counterpart in 32 bits and is refused. The header may not exceed
    // the data, or the subtraction below would wrap.
    if (headerSize < kInfoHeaderSize || headerSize > size || width <= 0 || height == 0 || height == INT32_MIN ||
        (bits != 24 && bits != 32) || Read32(dib + 16) != kUncompressed)
        return nullptr;
    const size_t rows = size_t(height < 0 ? -int64_t(height) : height);
    // Each row is padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words,
    // so 12 bytes.
    const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
    // Dividing what is left by the stride avoids a product of rows and stride that could overflow.
    if ((size - headerSize) / stride < rows) return nullptr;
    auto picture = std::make_shared<ClipboardPicture>();
    picture->width = width;
    picture->height = int(rows);
    picture->pixels.resize(size_t(width) * rows);
    const uint8_t* pixels = dib + headerSize;
    for (size_t y = 0; y < rows; ++y) {
        // Rows are stored bottom-up unless the height is negative.
        const uint8_t* row = pixels + (height > 0 ? rows - 1 - y : y) * stride;
        uint32_t* out = picture->pixels.data() + y * size_t(width);
        // Bytes are stored blue, green, red; the result is 0x00RRGGBB, and the fourth byte of a
        // 32-bit pixel is dropped.
        for (int32_t x = 0; x < width; ++x, row += bits / 8)
            out[x] = uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0];
    }
    return picture;
}

}  // namespace

}  // namespace platform::user

using platform::user::g_clipboard;
using platform::user::OpenBoard;

// Fails while already open, even for the same program. The program's own data from earlier opens
// is kept.
BOOL OpenClipboard(HWND) {
    platform::user::Clipboard* board = g_clipboard.Get();
    if (!board || board->open) return FALSE;
    board->open = true;
    board->changed = false;
    board->outsideKnown = false;
    board->outside.clear();
    return TRUE;
}

BOOL CloseClipboard() {
    platform::user::Clipboard* board = OpenBoard();
    if (!board) return FALSE;
    board->open = false;
    // Frees the blocks read from other programs, so handles GetClipboardData gave for them end
    // here; those of the program's own data live on.
    board->fetched.clear();
    platform::Backend* backend = platform::Device::Get().backend();
    // An open that only read data offers nothing to the backend.
    if (!board->changed || !backend) return TRUE;
    auto dib = board->own.find(CF_DIB);
    if (dib == board->own.end()) return TRUE;
    // A picture too large for the memory left stays the program's own.
    try {
        std::shared_ptr<platform::ClipboardPicture> picture = platform::user::PictureOfDib(
            static_cast<const uint8_t*>(dib->second.handle), LocalSize(dib->second.handle));
        // The picture is a converted copy, so the program's block stays in own and can still be
        // fetched as CF_DIB.
        if (picture) backend->OfferClipboardPicture(std::move(picture));
    } catch (const std::bad_alloc&) {}
    return TRUE;
}

BOOL EmptyClipboard() {
    platform::user::Clipboard* board = OpenBoard();
    if (!board) return FALSE;
    board->own.clear();
    board->outside.clear();
    // Marks the emptied list as known, so LearnOutside does not refill it during this open.
    board->outsideKnown = true;
    board->changed = true;
    return TRUE;
}

// Takes ownership of data, which the caller must no longer free. A block already held for the
// format is freed at once. Null data is refused.
HANDLE SetClipboardData(UINT format, HANDLE data) {
    platform::user::Clipboard* board = OpenBoard();
    if (!board || !data) return nullptr;
    board->own[format] = platform::user::LocalBlock(data);
    board->changed = true;
    return data;
}

// Looks in the program's own data first, then in blocks already fetched during this open, and only
// then asks the backend. The clipboard keeps ownership of the handle returned.
HANDLE GetClipboardData(UINT format) {
    platform::user::Clipboard* board = OpenBoard();
    if (!board) return nullptr;
    if (auto own = board->own.find(format); own != board->own.end()) return own->second.handle;
    if (auto fetched = board->fetched.find(format); fetched != board->fetched.end()) return fetched->second.handle;
    platform::user::LearnOutside(*board);
    const std::u16string* name = platform::user::FormatName(*board, format);
    platform::Backend* backend = platform::Device::Get().backend();
    // A name alone is not enough: the program may have registered a format that no other program
    // offers.
    if (!name || !backend || std::find(board->outside.begin(), board->outside.end(), format) == board->outside.end()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    platform::ClipboardBytes read = backend->ReadClipboard(platform::WideToUtf8(*name), kMaxClipboardBytes);
    if (read.result != platform::ClipboardBytes::Result::Read) {
        SetLastError(read.result == platform::ClipboardBytes::Result::TooLarge ? ERROR_FILE_TOO_LARGE
                                                                               : ERROR_READ_FAULT);
        return nullptr;
    }
    HLOCAL block = LocalAlloc(LMEM_FIXED, read.bytes.size());
    if (!block) return nullptr;
    if (!read.bytes.empty()) std::memcpy(block, read.bytes.data(), read.bytes.size());
    // Kept so that asking again during this open returns the same handle without another read.
    board->fetched[format] = platform::user::LocalBlock(block);
    return block;
}

// Starts at 0 and goes from each format to the next: the outside ones in the backend's order, then
// the program's own by number. With 0xC000 outside and CF_DIB (8) own, the answers are 0xC000, 8,
// 0. An unknown format also gives 0.
UINT EnumClipboardFormats(UINT format) {
    platform::user::Clipboard* board = OpenBoard();
    if (!board) return 0;
    platform::user::LearnOutside(*board);
    std::vector<UINT> all = board->outside;
    for (const auto& [own, data] : board->own) all.push_back(own);
    if (format == 0) return all.empty() ? 0 : all.front();
    auto at = std::find(all.begin(), all.end(), format);
    return at == all.end() || at + 1 == all.end() ? 0 : *(at + 1);
}

// Needs no open clipboard, since names are independent of the data. Null and empty names give 0.
UINT RegisterClipboardFormatW(LPCWSTR name) {
    platform::user::Clipboard* board = g_clipboard.Get();
    if (!board || !name || !*name) return 0;
    return platform::user::Register(*board, name);
}

int GetClipboardFormatNameW(UINT format, LPWSTR name, int size) {
    platform::user::Clipboard* board = g_clipboard.Get();
    const std::u16string* found = board ? platform::user::FormatName(*board, format) : nullptr;
    if (!found || !name || size <= 0) return 0;
    // Size includes the terminator, so "image/png" with size 5 is cut to "imag" and 4 is returned.
    const int count = std::min(int(found->size()), size - 1);
    std::copy_n(found->data(), count, name);
    name[count] = 0;
    return count;
}
