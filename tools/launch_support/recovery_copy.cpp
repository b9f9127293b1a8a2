/*
 * Turns a picture, its path and its image type into one checksummed file and back again. Write
 * builds the header and path in memory and sends them, the rows and the checksum to a replacement
 * file that is then committed. Read tests size, magic, version, field ranges, exact length and
 * checksum in that order and gives a reason for a refusal. Both sides share the constants and
 * RowBytes, so a change of layout has to be made in both, with a new version number.
 */
#include "tools/launch_support/recovery_copy.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "platform/internal/host_files.h"
#include "platform/picture_limits.h"

namespace fs = std::filesystem;

namespace recovery {

namespace {

// The file: the magic, then little-endian 32-bit fields (version, document
// type, width, height, the path's length in UTF-16 units), the path in
// UTF-16LE, the rows, and an Adler-32 checksum of all that comes before it
// (a third of a CRC's time on a large picture, and as sure to catch a copy
// cut short or a run of damaged bytes).
constexpr std::array<uint8_t, 8> kMagic = {'T', 'N', 'T', 'R', 'C', 'O', 'P', 'Y'};
constexpr uint32_t kVersion = 1;
constexpr size_t kFieldCount = 5;
// 8 + 5 * 4 = 28 bytes, up to where the path begins.
constexpr size_t kHeaderBytes = kMagic.size() + kFieldCount * 4;
constexpr size_t kCheckBytes = 4;
// The longest path the platform's wide calls can name.
constexpr uint32_t kMaxPathUnits = 32767;
// Passed to the file reader as its limit, so a larger file is refused by size. The path counts
// double, at two bytes a unit.
constexpr int64_t kMaxCopyBytes = int64_t{kHeaderBytes} + 2 * int64_t{kMaxPathUnits} + kMaxPictureBytes + kCheckBytes;
// Image types run from -1 (none yet) to 4.
constexpr int kLowestType = -1;
constexpr int kHighestType = 4;

// zlib takes the length as a uInt, so long runs are fed in pieces that fit; the sum does not
// depend on where they are cut.
constexpr size_t kChecksumChunk = size_t{1} << 20;

// Rounds three bytes a pixel up to a multiple of four: width 5 gives 15, then 16; width 4 stays at
// 12. The 64-bit arithmetic keeps a large width from overflowing.
int64_t RowBytes(int width) { return (int64_t{width} * 3 + 3) / 4 * 4; }

// Shifting the value out low byte first gives the same file on any host; 1 becomes 01 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

uint32_t Get32(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

// Carries a running sum, so sections fed in turn give the sum of the joined bytes. An empty
// section, such as no path, returns the sum untouched; zlib given a null pointer would return its
// starting value instead.
uint32_t Checksum(uint32_t sum, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        size_t n = std::min(bytes.size(), kChecksumChunk);
        sum = uint32_t(adler32(sum, bytes.data(), uInt(n)));
        bytes = bytes.subspan(n);
    }
    return sum;
}

std::string_view Bytes(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Found Bad(std::string reason) {
    Found found;
    found.kind = Found::Kind::Bad;
    found.reason = std::move(reason);
    return found;
}

}  // namespace

bool Write(const fs::path& file, const PixelBlock& picture, std::u16string_view path, int type, std::string* error) {
    auto fail = [&](const char* step, int code) {
        if (error) *error = std::string(step) + ": " + std::strerror(code);
        return false;
    };
    // The rows are written just as they lie in memory, and Read works out their size from width
    // and height alone. A block with any other row length, or one stored with a negative step, is
    // therefore refused before a file is created.
    if (!picture.bits || !PictureWithinLimit(picture.width, picture.height) ||
        picture.bytesPerRow != RowBytes(picture.width) || path.size() > kMaxPathUnits)
        return fail("take the picture", EINVAL);
    std::vector<uint8_t> head(kMagic.begin(), kMagic.end());
    Put32(head, kVersion);
    // Type -1 is stored as FFFFFFFF, and the signed cast in Read brings it back.
    Put32(head, uint32_t(type));
    Put32(head, uint32_t(picture.width));
    Put32(head, uint32_t(picture.height));
    Put32(head, uint32_t(path.size()));
    for (char16_t unit : path) {
        head.push_back(uint8_t(unit));
        head.push_back(uint8_t(unit >> 8));
    }
    std::span<const uint8_t> rows(picture.bits, size_t(picture.bytesPerRow) * size_t(picture.height));
    std::vector<uint8_t> check;
    // The call with a null pointer yields zlib's starting value. `head` already holds the path
    // here; Read sums header, path and rows in turn, which comes to the same.
    Put32(check, Checksum(Checksum(uint32_t(adler32(0, nullptr, 0)), head), rows));

    std::optional<platform::host::ReplacementFile> out = platform::host::ReplacementFile::Create(file);
    if (!out) return fail("create a temporary file", errno);
    if (!out->Write(Bytes(head)) || !out->Write(Bytes(rows)) || !out->Write(Bytes(check))) return fail("write", errno);
    if (!out->Commit()) return fail("replace", errno);
    return true;
}

Found Read(const fs::path& file) {
    platform::host::FileRead read = platform::host::ReadRegularFile(file, size_t(kMaxCopyBytes));
    switch (read.status) {
    case platform::host::FileRead::Status::Read:
        break;
    case platform::host::FileRead::Status::Missing:
        return Found{};
    case platform::host::FileRead::Status::TooLarge:
        return Bad("larger than any copy can be");
    default:
        return Bad(platform::host::DescribeRead(read));
    }
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(read.bytes.data()), read.bytes.size());
    // At least 32 bytes are needed, which keeps the header and checksum reads below within the
    // data.
    if (bytes.size() < kHeaderBytes + kCheckBytes) return Bad("too short to be one");
    std::span<const uint8_t> head = bytes.first(kHeaderBytes);
    if (!std::equal(kMagic.begin(), kMagic.end(), head.begin()) || Get32(&head[kMagic.size()]) != kVersion)
        return Bad("not a recovery copy of this version");
    // Skips magic and version: type is at offset 12, width at 16, height at 20 and the path length
    // at 24.
    const uint8_t* field = &head[kMagic.size() + 4];
    Document document;
    document.type = int(int32_t(Get32(field)));
    document.width = int(int32_t(Get32(field + 4)));
    document.height = int(int32_t(Get32(field + 8)));
    const uint32_t pathUnits = Get32(field + 12);
    if (document.type < kLowestType || document.type > kHighestType) return Bad("of an unknown image type");
    // Checked before the sizes are worked out, since those multiply these unverified fields.
    if (!PictureWithinLimit(document.width, document.height) || pathUnits > kMaxPathUnits)
        return Bad("of a picture or path past the limits");
    const size_t pathSize = size_t(pathUnits) * 2;
    const size_t rowsSize = size_t(RowBytes(document.width)) * size_t(document.height);
    // A 2x2 picture without a path needs 28 + 0 + 16 + 4 = 48 bytes, no more and no fewer. This
    // equality also keeps the subspans below in bounds.
    if (bytes.size() != kHeaderBytes + pathSize + rowsSize + kCheckBytes)
        return Bad("not of the size its header gives");
    std::span<const uint8_t> path = bytes.subspan(kHeaderBytes, pathSize);
    std::span<const uint8_t> rows = bytes.subspan(kHeaderBytes + pathSize, rowsSize);
    if (Checksum(Checksum(Checksum(uint32_t(adler32(0, nullptr, 0)), head), path), rows) !=
        Get32(&bytes[bytes.size() - kCheckBytes]))
        return Bad("damaged (its check does not match)");

    for (size_t i = 0; i < path.size(); i += 2) document.path.push_back(char16_t(path[i] | path[i + 1] << 8));
    document.rowsAt = kHeaderBytes + pathSize;
    // The spans above point into read.bytes, so the path has to be copied out before this move.
    // The rows are kept as an offset, which holds wherever the buffer ends up.
    document.bytes = std::move(read.bytes);
    Found found;
    found.kind = Found::Kind::Document;
    found.document = std::move(document);
    return found;
}

// The block borrows the document's bytes, so it is valid only while the Document lives and its
// bytes stay unchanged.
PixelBlock Document::Picture() {
    return PixelBlock{width, height, int32_t(RowBytes(width)), 24, reinterpret_cast<uint8_t*>(bytes.data()) + rowsAt};
}

bool SetAside(const fs::path& file, std::string_view suffix, fs::path* aside) {
    *aside = file;
    *aside += std::string(suffix);
    // rename replaces an existing file, so one copy is kept for each suffix. `aside` holds the new
    // name even when this fails.
    return std::rename(file.c_str(), aside->c_str()) == 0;
}

}  // namespace recovery
