#include "tools/launch_support/recovery_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>
#include <span>
#include <vector>

#include "platform/picture_limits.h"

namespace fs = std::filesystem;

namespace recovery {

namespace {

// The file: the magic, then little-endian 32-bit fields (version, document
// type, width, height, the path's length in UTF-16 units), the path in
// UTF-16LE, the rows, and a CRC-32 of all that comes before it.
constexpr std::array<uint8_t, 8> kMagic = {'T', 'N', 'T', 'R', 'C', 'O', 'P', 'Y'};
constexpr uint32_t kVersion = 1;
constexpr size_t kFieldCount = 5;
constexpr size_t kHeaderBytes = kMagic.size() + kFieldCount * 4;
constexpr size_t kCheckBytes = 4;
// The longest path the platform's wide calls can name.
constexpr uint32_t kMaxPathUnits = 32767;
constexpr int64_t kMaxCopyBytes = int64_t{kHeaderBytes} + 2 * int64_t{kMaxPathUnits} + kMaxPictureBytes + kCheckBytes;
// Image types run from -1 (none yet) to 4.
constexpr int kLowestType = -1;
constexpr int kHighestType = 4;

// Temporary files are named "<file>.~XXXXXXXX.tmp" with eight random hex
// digits; a name already taken means another draw.
constexpr int kTemporaryNameTries = 16;
constexpr std::string_view kTemporaryInfix = ".~";
constexpr size_t kTemporaryDigits = 8;
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr size_t kReadChunk = size_t{1} << 20;

// In a browser tab a flush stores the whole home in the browser's storage
// there and then, the temporary file among it; the web backend stores the
// home once the copy has taken its place instead.
#ifdef __EMSCRIPTEN__
constexpr bool kFlushBeforeRename = false;
#else
constexpr bool kFlushBeforeRename = true;
#endif

int64_t RowBytes(int width) { return (int64_t{width} * 3 + 3) / 4 * 4; }

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

uint32_t Get32(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

uint32_t Crc(uint32_t crc, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        size_t n = std::min(bytes.size(), kReadChunk);
        crc = uint32_t(crc32(crc, bytes.data(), uInt(n)));
        bytes = bytes.subspan(n);
    }
    return crc;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        bytes = bytes.subspan(size_t(n));
    }
    return true;
}

bool ReadAll(int fd, std::span<uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t n = read(fd, bytes.data(), std::min(bytes.size(), kReadChunk));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes = bytes.subspan(size_t(n));
    }
    return true;
}

// A new file at a random name beside `file`, made there and nowhere a link
// leads; -1 when none could be made.
int CreateTemporary(const fs::path& file, fs::path* temporary) {
    std::random_device random;
    for (int i = 0; i < kTemporaryNameTries; ++i) {
        char digits[kTemporaryDigits + 1];
        std::snprintf(digits, sizeof digits, "%08x", unsigned(random()));
        *temporary = file;
        *temporary += std::string(kTemporaryInfix) + digits + std::string(kTemporarySuffix);
        int fd = open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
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
    if (!picture.bits || !PictureWithinLimit(picture.width, picture.height) ||
        picture.bytesPerRow != RowBytes(picture.width) || path.size() > kMaxPathUnits)
        return fail("take the picture", EINVAL);
    std::vector<uint8_t> head(kMagic.begin(), kMagic.end());
    Put32(head, kVersion);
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
    Put32(check, Crc(Crc(uint32_t(crc32(0, nullptr, 0)), head), rows));

    fs::path temporary;
    int fd = CreateTemporary(file, &temporary);
    if (fd < 0) return fail("create a temporary file", errno);
    if (!WriteAll(fd, head) || !WriteAll(fd, rows) || !WriteAll(fd, check) || (kFlushBeforeRename && fsync(fd) != 0)) {
        int e = errno;
        close(fd);
        unlink(temporary.c_str());
        return fail("write", e);
    }
    if (close(fd) != 0 || rename(temporary.c_str(), file.c_str()) != 0) {
        int e = errno;
        unlink(temporary.c_str());
        return fail("replace", e);
    }
    return true;
}

Found Read(const fs::path& file) {
    int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Found{};
        return Bad(std::string("cannot be read: ") + std::strerror(errno));
    }
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Bad("not a regular file");
    if (st.st_size > kMaxCopyBytes) return Bad("larger than any copy can be");
    if (st.st_size < int64_t{kHeaderBytes + kCheckBytes}) return Bad("too short to be one");
    std::vector<uint8_t> head(kHeaderBytes);
    if (!ReadAll(fd, head)) return Bad(std::string("cannot be read: ") + std::strerror(errno));
    if (!std::equal(kMagic.begin(), kMagic.end(), head.begin()) || Get32(&head[kMagic.size()]) != kVersion)
        return Bad("not a recovery copy of this version");
    const uint8_t* field = &head[kMagic.size() + 4];
    Document document;
    PixelBlock& picture = document.picture;
    document.type = int(int32_t(Get32(field)));
    picture.width = int32_t(Get32(field + 4));
    picture.height = int32_t(Get32(field + 8));
    const uint32_t pathUnits = Get32(field + 12);
    if (document.type < kLowestType || document.type > kHighestType) return Bad("of an unknown image type");
    if (!PictureWithinLimit(picture.width, picture.height) || pathUnits > kMaxPathUnits)
        return Bad("of a picture or path past the limits");
    picture.bytesPerRow = int32_t(RowBytes(picture.width));
    picture.bitsPerPixel = 24;
    const size_t rowsSize = size_t(picture.bytesPerRow) * size_t(picture.height);
    if (st.st_size != int64_t{kHeaderBytes} + 2 * int64_t{pathUnits} + int64_t(rowsSize) + int64_t{kCheckBytes})
        return Bad("not of the size its header gives");

    std::vector<uint8_t> path(size_t(pathUnits) * 2);
    picture.storage.reset(new (std::nothrow) uint8_t[rowsSize]);
    if (!picture.storage) return Bad("too large for the memory there is");
    picture.bits = picture.storage.get();
    std::span<uint8_t> rows(picture.bits, rowsSize);
    std::array<uint8_t, kCheckBytes> check{};
    if (!ReadAll(fd, path) || !ReadAll(fd, rows) || !ReadAll(fd, check))
        return Bad(std::string("cannot be read: ") + std::strerror(errno));
    if (Crc(Crc(Crc(uint32_t(crc32(0, nullptr, 0)), head), path), rows) != Get32(check.data()))
        return Bad("damaged (its check does not match)");
    for (size_t i = 0; i < path.size(); i += 2) document.path.push_back(char16_t(path[i] | path[i + 1] << 8));

    Found found;
    found.kind = Found::Kind::Document;
    found.document = std::move(document);
    return found;
}

void RemoveLeftovers(const fs::path& file) {
    const std::string prefix = file.filename().string() + std::string(kTemporaryInfix);
    std::error_code ec;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kTemporaryDigits + kTemporarySuffix.size() || !name.starts_with(prefix) ||
            !name.ends_with(kTemporarySuffix))
            continue;
        std::string_view digits = std::string_view(name).substr(prefix.size(), kTemporaryDigits);
        if (digits.find_first_not_of("0123456789abcdef") != std::string_view::npos) continue;
        struct stat st;
        if (lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            unlink(it->path().c_str());
    }
}

bool SetAside(const fs::path& file, std::string_view suffix, fs::path* aside) {
    *aside = file;
    *aside += std::string(suffix);
    return rename(file.c_str(), aside->c_str()) == 0;
}

}  // namespace recovery
