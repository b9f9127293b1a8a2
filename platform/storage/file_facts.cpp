#include "storage/file_facts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::files {

namespace {
constexpr DWORD kErrorDirNotEmpty = 145;
constexpr DWORD kErrorTooManyOpenFiles = 4;
constexpr DWORD kErrorFilenameTooLong = 206;
}  // namespace

DWORD ErrorFromErrno(int error, const std::filesystem::path* path) {
    switch (error) {
        case ENOENT: {
            if (path) {
                struct stat st;
                // The error came in by value, so this stat may overwrite errno without changing
                // the outcome.
                if (stat(path->parent_path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
            }
            return ERROR_FILE_NOT_FOUND;
        }
        case ENOTDIR:
        case ELOOP: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EBUSY:
        case EXDEV: return ERROR_ACCESS_DENIED;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return ERROR_DISK_FULL;
        case ENOTEMPTY: return kErrorDirNotEmpty;
        case EMFILE:
        case ENFILE: return kErrorTooManyOpenFiles;
        case ENAMETOOLONG: return kErrorFilenameTooLong;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF: return ERROR_INVALID_HANDLE;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        // An errno not listed, such as EIO, still gives a nonzero code, so a failure does not read
        // as ERROR_SUCCESS.
        default: return ERROR_WRITE_FAULT;
    }
}

void SetErrorFromErrno(int error, const std::filesystem::path* path) { SetLastError(ErrorFromErrno(error, path)); }

// The owner's write bit counts even for a user the host lets write anyway.
bool IsReadOnly(const struct stat& st, const std::filesystem::path& host) {
    // ENOENT is let through so that a file which vanished after the caller's stat is not reported
    // as read-only.
    return !(st.st_mode & S_IWUSR) || (access(host.c_str(), W_OK) != 0 && errno != ENOENT);
}

DWORD Attributes(const struct stat& st, const std::filesystem::path& host, std::u16string_view name, bool storageCard) {
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
        if (storageCard) attributes |= FILE_ATTRIBUTE_TEMPORARY;
    } else {
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    }
    if (IsReadOnly(st, host)) attributes |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name[0] == u'.') attributes |= FILE_ATTRIBUTE_HIDDEN;
    // What the device has no kind for (a FIFO, a socket, a device node), and
    // a file of another user, is the system's: the program's own clean-ups
    // leave it alone.
    if ((!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) || st.st_uid != geteuid()) attributes |= FILE_ATTRIBUTE_SYSTEM;
    return attributes;
}

FILETIME ToFileTime(const struct timespec& t) {
    // FILETIME counts 100 ns from 1601-01-01; the host counts from 1970.
    constexpr int64_t kEpochDifference = 11644473600LL;
    // The start of 1970 gives 116444736000000000 ticks, split below into high 0x019DB1DE and low
    // 0xD53E8000. Nanoseconds round down, so 150 ns counts as one tick.
    int64_t ticks = (static_cast<int64_t>(t.tv_sec) + kEpochDifference) * 10000000LL + t.tv_nsec / 100;
    // Times before 1601 would be negative and, once split into unsigned halves, read as far in the
    // future.
    if (ticks < 0) ticks = 0;
    return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32)};
}

// The birth time where the host keeps one (not in a browser tab), else the
// last write.
FILETIME CreationTime(const std::filesystem::path& host, const struct stat& st) {
#ifdef STATX_BTIME
    struct statx sx;
    // statx can succeed without supplying a birth time, so the returned mask is checked as well.
    if (statx(AT_FDCWD, host.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
        return ToFileTime({static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)});
    }
#else
    (void)host;
#endif
    return ToFileTime(st.st_mtim);
}

}  // namespace platform::files
