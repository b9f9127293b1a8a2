/*
 * Reads regular files up to a size limit and replaces files as a whole. A replacement is written
 * to a temporary file beside its target: Create opens it, Write fills it, and Commit syncs it and
 * renames it over the target, so a reader finds either the old content or the new. A
 * ReplacementFile dropped without Commit removes its temporary; those left by a killed writer go
 * at a later Create for the same target. Failed writes and commits leave their cause in errno.
 */
#include "platform/internal/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <sys/random.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace platform::host {

namespace {

constexpr std::string_view kTemporaryOpening = ".~";
constexpr std::string_view kTemporaryEnding = ".tmp";
constexpr size_t kTemporaryDigits = 8;
constexpr int kTemporaryNameTries = 16;
// A writer puts its file down without pause, so one untouched for this long
// was left by a writer that was killed.
constexpr time_t kStaleTemporarySeconds = 60 * 60;
constexpr size_t kReadChunk = 65536;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Makes a finished rename last through a power loss. Errors are ignored because the new file is
// already in place by then.
void SyncFolder(const fs::path& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// A bare name such as "a.txt" has an empty parent, which stands for the current folder.
fs::path FolderOf(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

}  // namespace

uint32_t RandomWord() {
    uint32_t value = 0;
#ifdef __EMSCRIPTEN__
    // The browser's random source, which never waits.
    if (getentropy(&value, sizeof value) == 0) return value;
#else
    if (getrandom(&value, sizeof value, GRND_NONBLOCK) == sizeof value) return value;
#endif
    // Reached when the random source has nothing ready. For temporary names a repeated value costs
    // just another try, since Create refuses a name that exists.
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() * 2654435761u);
}

FileRead ReadRegularFile(const fs::path& file, size_t limit) {
    FileRead out;
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer. The type is checked
    // afterwards on the descriptor, so the file checked is the file read.
    int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        out.error = errno;
        out.status = errno == ENOENT ? FileRead::Status::Missing : FileRead::Status::Failed;
        return out;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        out.error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        out.status = FileRead::Status::NotRegular;
    } else if (static_cast<uintmax_t>(st.st_size) > limit) {
        out.status = FileRead::Status::TooLarge;
    } else {
        // A file that grows while it is read is still cut at the limit.
        out.bytes.reserve(static_cast<size_t>(st.st_size));
        char chunk[kReadChunk];
        for (;;) {
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                out.error = errno;
                break;
            }
            if (n == 0) {
                out.status = FileRead::Status::Read;
                break;
            }
            // Tested before the append, so the buffer never passes the limit. With a limit of 100,
            // 90 bytes held and 10 more read are accepted; 11 more are too large.
            if (out.bytes.size() + static_cast<size_t>(n) > limit) {
                out.status = FileRead::Status::TooLarge;
                break;
            }
            out.bytes.append(chunk, static_cast<size_t>(n));
        }
        // A failed or oversized read hands out no partial content.
        if (out.status != FileRead::Status::Read) out.bytes.clear();
    }
    close(fd);
    return out;
}

std::string DescribeRead(const FileRead& read) {
    switch (read.status) {
        case FileRead::Status::Read: return "read";
        case FileRead::Status::Missing: return "missing";
        case FileRead::Status::NotRegular: return "not a regular file";
        case FileRead::Status::TooLarge: return "too large";
        case FileRead::Status::Failed: break;
    }
    return std::strerror(read.error);
}

fs::path TemporaryName(const fs::path& target) {
    char digits[kTemporaryDigits + 1];
    // Padded to eight digits so that IsTemporaryName can rely on the length: for "save.txt" the
    // value 0x2a gives "save.txt.~0000002a.tmp".
    std::snprintf(digits, sizeof digits, "%08x", RandomWord());
    fs::path out = target;
    out += std::string(kTemporaryOpening) + digits + std::string(kTemporaryEnding);
    return out;
}

bool IsTemporaryName(std::string_view name, std::string_view targetName) {
    // The exact length, 8 + 2 + 8 + 4 = 22 for "save.txt", also guarantees that the digit loop
    // below stays inside the name.
    const size_t size = targetName.size() + kTemporaryOpening.size() + kTemporaryDigits + kTemporaryEnding.size();
    if (name.size() != size || !name.starts_with(targetName) || !name.ends_with(kTemporaryEnding)) return false;
    name.remove_prefix(targetName.size());
    if (!name.starts_with(kTemporaryOpening)) return false;
    name.remove_prefix(kTemporaryOpening.size());
    for (size_t i = 0; i < kTemporaryDigits; ++i) {
        if (!IsHexDigit(name[i])) return false;
    }
    return true;
}

void RemoveStaleTemporaries(const fs::path& target) {
    const std::string targetName = target.filename().string();
    const time_t now = std::time(nullptr);
    std::error_code ec;
    // The calls with an error code do not throw; a folder that cannot be listed just ends the
    // cleanup, and the save goes on.
    for (fs::directory_iterator it(FolderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsTemporaryName(it->path().filename().string(), targetName)) continue;
        struct stat st;
        // Deletes only regular files of this user that have been untouched for over an hour. lstat
        // looks at a link itself, so a link with a matching name is left alone.
        if (lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
            now - st.st_mtime <= kStaleTemporarySeconds)
            continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

void TakeModeOf(int fd, const fs::path& target) {
    struct stat st;
    // Without a regular file at the target there is nothing to copy, and the new file keeps the
    // mode it was created with.
    if (stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // The group first: a change of group may clear the set-group bit.
    // A group this user is not in is refused, and the file keeps its own.
    [[maybe_unused]] const int grouped = fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    fchmod(fd, st.st_mode & 07777);
}

std::optional<ReplacementFile> ReplacementFile::Create(const fs::path& target, mode_t mode) {
    RemoveStaleTemporaries(target);
    for (int i = 0; i < kTemporaryNameTries; ++i) {
        fs::path temporary = TemporaryName(target);
        // O_EXCL makes the open fail if the name is taken, so no other writer's file is reused.
        // Only that case earns another name; any other error would just repeat.
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return ReplacementFile(target, std::move(temporary), fd);
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

ReplacementFile::ReplacementFile(fs::path target, fs::path temporary, int fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

// The source gets -1, so its destructor does not delete the file that now belongs to the new
// object.
ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)), fd_(std::exchange(other.fd_, -1)) {}

ReplacementFile::~ReplacementFile() {
    // Negative after a move or a Commit, when no temporary is left for this object to remove.
    if (fd_ < 0) return;
    close(fd_);
    unlink(temporary_.c_str());
}

bool ReplacementFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked, so the loop goes on with the rest.
        ssize_t n = write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no error itself, and callers read errno after a failure.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool ReplacementFile::Commit() {
    // Done before the rename, so the target never appears with the temporary's own permissions.
    TakeModeOf(fd_, target_);
    bool done = fsync(fd_) == 0;
    int error = errno;
    // fd_ becomes -1 before the result is known, so the destructor cannot close it twice. The
    // first error is the one kept: a close failure counts only if fsync succeeded.
    if (close(std::exchange(fd_, -1)) != 0 && done) {
        done = false;
        error = errno;
    }
    // Comes after fsync, so a crash cannot leave the target's name on content that never reached
    // the disk.
    if (done && rename(temporary_.c_str(), target_.c_str()) != 0) {
        done = false;
        error = errno;
    }
    if (!done) {
        unlink(temporary_.c_str());
        errno = error;
        return false;
    }
    SyncFolder(FolderOf(target_));
    return true;
}

bool ReplaceFile(const fs::path& target, std::string_view bytes, mode_t mode) {
    std::optional<ReplacementFile> file = ReplacementFile::Create(target, mode);
    if (!file) return false;
    if (!file->Write(bytes)) {
        int error = errno;
        // Destroying the file closes and unlinks, which may change errno, so the write's error is
        // put back afterwards.
        file.reset();
        errno = error;
        return false;
    }
    return file->Commit();
}

}  // namespace platform::host
