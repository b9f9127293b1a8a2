/*
 * Carries out the Windows file calls on POSIX files. Paths go through ResolveOrFail to a host
 * path, and failures end in SetLastError plus the call's own failure value. CreateFileW wraps a
 * descriptor in a FileObject that the kernel handle table owns, and the handle calls look it up
 * there. FileState keeps plain pointers to the same objects, so that opening, moving and deleting
 * can test for conflicts by device and inode. CloseHandle must therefore take an object off that
 * list before the table destroys it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/per_device.h"
#include "platform/device.h"
#include "platform/internal/files.h"
#include "platform/internal/host_files.h"
#include "platform/kernel.h"
#include "storage/device_paths.h"
#include "storage/file_facts.h"
#include "storage/handles.h"

namespace fs = std::filesystem;
using platform::files::Resolve;
using platform::files::Resolved;

namespace {

constexpr DWORD kErrorSharingViolation = 32;
constexpr DWORD kErrorNegativeSeek = 131;
constexpr DWORD kInvalidSetFilePointer = 0xFFFFFFFFu;

// One file opened by CreateFileW. Device and inode identify the file itself, so two paths that
// lead to it are seen as the same file. The destructor closes the descriptor, so removing the
// handle is what ends the open file.
struct FileObject final : platform::kernel::Object {
    int fd = -1;
    DWORD access = 0;
    DWORD share = 0;
    dev_t device = 0;
    ino_t inode = 0;
    ~FileObject() override {
        if (fd >= 0) close(fd);
    }
};

struct FileState {
    // Borrowed pointers: the handle table owns the objects, and CloseHandle erases the entry
    // first.
    std::vector<FileObject*> open;  // for the share modes
    // Counts down once per WriteFile call that gets past the handle and access checks; the call
    // that brings it to 0 fails, and later calls run normally again.
    int writeFaultIn = 0;           // 0: none
    // The most bytes the failing call still writes before it reports a full disk.
    DWORD writeFaultBytes = 0;
};

platform::PerDevice<FileState> g_state;

FileState* State() { return g_state.Get(); }

// Turns a path into a host location, or sets the last error and gives nullopt, so callers only
// return their failure value. A null path is ERROR_INVALID_PARAMETER even when there is no device;
// a path without a device is ERROR_PATH_NOT_FOUND.
std::optional<Resolved> ResolveOrFail(LPCWSTR path) {
    if (!path || !platform::Device::Exists()) {
        SetLastError(path ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    // Stands as the error if Resolve fails without setting one.
    DWORD error = ERROR_PATH_NOT_FOUND;
    std::optional<Resolved> resolved = Resolve(std::u16string_view(path), &error);
    if (!resolved) SetLastError(error);
    return resolved;
}

// Tests a new open against each open of the same file, in both directions: the new access must be
// shared by the earlier opens, and their access must be shared by the new one. With a file open
// for GENERIC_READ and sharing FILE_SHARE_READ, a second reader that passes share 0 passes the
// first three tests and fails the last.
bool SharingAllows(const FileState& state, const struct stat& st, DWORD access, DWORD share) {
    for (const FileObject* f : state.open) {
        // Inode numbers are unique only within one device, so both must match.
        if (f->device != st.st_dev || f->inode != st.st_ino) continue;
        if ((access & GENERIC_WRITE) && !(f->share & FILE_SHARE_WRITE)) return false;
        if ((access & GENERIC_READ) && !(f->share & FILE_SHARE_READ)) return false;
        if ((f->access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return false;
        if ((f->access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return false;
    }
    return true;
}

// True when a FileObject is open on this file, whatever its share mode; Move and DeleteFileW
// refuse such a file.
bool IsOpen(const FileState& state, const struct stat& st) {
    for (const FileObject* f : state.open) {
        if (f->device == st.st_dev && f->inode == st.st_ino) return true;
    }
    return false;
}

// The device's store holds files and folders only: a FIFO, a socket or a
// device node that a host folder shows under a file's name is refused, and
// is opened without blocking first, so a FIFO without a writer cannot hold
// the program in open(). -1 with errno set when it cannot be had.
int OpenRegularFile(const fs::path& host, int flags) {
    // O_CLOEXEC keeps the descriptor out of programs started by exec. The 0666 matters only when
    // O_CREAT makes the file, and the umask narrows it.
    int fd = open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        // Set after close, which may change errno itself. ErrorFromErrno turns EACCES into
        // ERROR_ACCESS_DENIED.
        errno = EACCES;
        return -1;
    }
    // Non-blocking mode was wanted only for the open. The other status flags, such as the O_APPEND
    // that _wfopen passes, are read back and kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Makes a rename and the entries it changed survive a power cut.
void SyncFolder(const fs::path& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename has already happened by now, so a folder that cannot be opened is left unsynced
    // and the move still counts as done.
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Copies into a file that must not exist yet, because of O_EXCL; Rename removes a target it may
// replace beforehand. On failure it returns false with errno set for the caller to translate.
bool CopyFileContents(const fs::path& from, const fs::path& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    fstat(in, &st);
    // The copy starts with the source's permission bits, less what the umask takes away.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        // Kept across close, which could overwrite the reason the open failed.
        int e = errno;
        close(in);
        errno = e;
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A read of 0 is the end of the file and a success; a negative one is an error.
            ok = n == 0;
            break;
        }
        // A write may take less than it is given. If 65536 bytes were read and 40000 written, the
        // next pass writes the remaining 25536 from buffer + 40000.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buffer + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    // Taken before the calls below can change errno.
    int e = errno;
    // Rename deletes the source after a successful copy, so the data has to reach the disk first.
    if (ok && fsync(out) != 0) ok = false;
    close(in);
    close(out);
    if (!ok) {
        // Removes the partial copy, so that a cut-off file is not left under the target's name.
        unlink(to.c_str());
        errno = e ? e : EIO;
    }
    return ok;
}

// Without replacing, a file already at the target stays.
bool RenameOnHost(const Resolved& source, const Resolved& target, bool replace) {
#ifdef RENAME_NOREPLACE
    // With RENAME_NOREPLACE the kernel checks for the target and renames in one step, failing with
    // EEXIST, so a file that another process makes in between is not overwritten.
    return renameat2(AT_FDCWD, source.host.c_str(), AT_FDCWD, target.host.c_str(), replace ? 0 : RENAME_NOREPLACE) == 0;
#else
    // A browser tab's file system has no other process racing this one.
    struct stat existing;
    // lstat also sees a link whose own target is missing, so such a link counts as existing.
    if (!replace && lstat(target.host.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(source.host.c_str(), target.host.c_str()) == 0;
#endif
}

// Renames on the host, with a copy as fallback, and sets the last error on failure. Move passes
// targetExists as false when source and target are the same entry, so the fallback cannot unlink
// the source as if it were an old target.
bool Rename(const Resolved& source, const Resolved& target, const struct stat& st, bool targetExists, bool replace) {
    if (RenameOnHost(source, target, replace)) return true;
    // rename cannot cross host file systems. Only regular files are copied instead; a folder keeps
    // EXDEV, which is reported as ERROR_ACCESS_DENIED.
    if (errno == EXDEV && S_ISREG(st.st_mode)) {
        // Another mount on another host file system: copy, then remove.
        if (targetExists && replace) unlink(target.host.c_str());
        if (!CopyFileContents(source.host, target.host)) {
            platform::files::SetErrorFromErrno(errno, &target.host);
            return false;
        }
        // Comes last, so a copy that fails leaves the source in place.
        unlink(source.host.c_str());
        return true;
    }
    platform::files::SetErrorFromErrno(errno, &target.host);
    return false;
}

// Shared body of MoveFileW and MoveFileExW. It resolves both paths, refuses mount folders and open
// sources, settles what an existing target means, then renames and syncs the folders concerned.
BOOL Move(LPCWSTR from, LPCWSTR to, bool replace) {
    auto source = ResolveOrFail(from);
    if (!source) return FALSE;
    auto target = ResolveOrFail(to);
    if (!target) return FALSE;
    if (source->isMountPoint || target->isMountPoint) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat st;
    // lstat looks at the entry itself, so a link is moved as a link and not as the file it leads
    // to.
    if (lstat(source->host.c_str(), &st) != 0) {
        platform::files::SetErrorFromErrno(errno, &source->host);
        return FALSE;
    }
    // An open source is refused even if it was opened with full sharing.
    if (FileState* state = State(); state && IsOpen(*state, st)) {
        SetLastError(kErrorSharingViolation);
        return FALSE;
    }
    struct stat existing;
    bool targetExists = lstat(target->host.c_str(), &existing) == 0;
    // Renaming a file to another spelling of its own name is a change of case.
    bool sameEntry = targetExists && existing.st_dev == st.st_dev && existing.st_ino == st.st_ino;
    if (targetExists && !sameEntry && !replace) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (sameEntry) {
        // The target found the source under another spelling: a change of
        // case, which takes the name as asked.
        std::u16string_view asked(to);
        // Keeps only what follows the last separator: for "\My Documents\NOTE.txt" that is
        // "NOTE.txt". Without a separator the whole string is the name.
        size_t cut = asked.find_last_of(u"\\/");
        asked = cut == std::u16string_view::npos ? asked : asked.substr(cut + 1);
        // The folder part stays as resolved and only the last component takes the caller's
        // spelling. Without this, source and target would name the same host path and the case
        // would not change.
        target->host = target->host.parent_path() / platform::WideToUtf8(asked);
    }
    // A file that replaces another takes its place in full: whom it is
    // shared with (the permission bits, the group) stays as the user set it.
    if (targetExists && !sameEntry && S_ISREG(st.st_mode) && S_ISREG(existing.st_mode)) {
        // O_NOFOLLOW and O_NONBLOCK cover a source swapped for a link or a FIFO since the lstat.
        // If it cannot be opened, the permissions are left as they are and the move goes on.
        int fd = open(source->host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            // Has to run before the rename, while the old target is still there to take the mode
            // from.
            platform::host::TakeModeOf(fd, target->host);
            close(fd);
        }
    }
    // A change of case passes replace as true, since a host that ignores case would otherwise find
    // the source itself at the new name and answer EEXIST.
    if (!Rename(*source, *target, st, targetExists && !sameEntry, replace || sameEntry)) return FALSE;
    SyncFolder(target->host.parent_path());
    // A move between folders changes entries in both, so both are synced; within one folder the
    // first sync is enough.
    if (source->host.parent_path() != target->host.parent_path()) SyncFolder(source->host.parent_path());
    return TRUE;
}

}  // namespace

// Opens or creates a file in a fixed order: choose the flags, look at what is there, check
// sharing, open, truncate, then register the object. The security attributes, flags and template
// handle are ignored.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, SECURITY_ATTRIBUTES*, DWORD disposition, DWORD, HANDLE) {
    auto resolved = ResolveOrFail(path);
    if (!resolved) return INVALID_HANDLE_VALUE;
    FileState* state = State();
    int flags = 0;
    if ((access & GENERIC_READ) && (access & GENERIC_WRITE)) {
        flags |= O_RDWR;
    } else if (access & GENERIC_WRITE) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    switch (disposition) {
        case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
        // O_TRUNC is left out on purpose of order: the contents are cut by ftruncate below, once
        // the sharing check has passed and the file is known to be a regular one.
        case CREATE_ALWAYS: flags |= O_CREAT; break;
        case OPEN_EXISTING: break;
        case OPEN_ALWAYS: flags |= O_CREAT; break;
        case TRUNCATE_EXISTING:
            // Cutting a file needs a descriptor open for writing.
            if (!(access & GENERIC_WRITE)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return INVALID_HANDLE_VALUE;
            }
            break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    // A new file is made at the name itself, never where a link there leads.
    struct stat before;
    // CREATE_NEW uses lstat, so a link at the name counts as existing even if it leads nowhere.
    // The other dispositions follow links.
    bool existed = (disposition == CREATE_NEW ? lstat : stat)(resolved->host.c_str(), &before) == 0;
    if (existed && S_ISDIR(before.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (disposition == CREATE_NEW && existed) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
    }
    // The share modes are checked before anything is truncated.
    if (existed && !SharingAllows(*state, before, access, share)) {
        SetLastError(kErrorSharingViolation);
        return INVALID_HANDLE_VALUE;
    }
    int fd = OpenRegularFile(resolved->host, flags);
    if (fd < 0) {
        // Reached when the file appears between the check above and the open. ErrorFromErrno would
        // give ERROR_ALREADY_EXISTS, while CREATE_NEW reports ERROR_FILE_EXISTS.
        if (errno == EEXIST) {
            SetLastError(ERROR_FILE_EXISTS);
        } else {
            platform::files::SetErrorFromErrno(errno, &resolved->host);
        }
        return INVALID_HANDLE_VALUE;
    }
    if ((disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) && ftruncate(fd, 0) != 0) {
        int e = errno;
        close(fd);
        platform::files::SetErrorFromErrno(e);
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_unique<FileObject>();
    struct stat st;
    // Identity comes from the open descriptor, since `before` is not filled in for a file that was
    // just created.
    fstat(fd, &st);
    file->fd = fd;
    file->access = access;
    file->share = share;
    file->device = st.st_dev;
    file->inode = st.st_ino;
    // Taken before the move empties the unique_ptr; the list of open files needs the pointer after
    // the table has become the owner.
    FileObject* raw = file.get();
    HANDLE handle = platform::kernel::AddHandle(std::move(file));
    state->open.push_back(raw);
    // A success that also sets an error code: callers learn from ERROR_ALREADY_EXISTS that
    // CREATE_ALWAYS or OPEN_ALWAYS found a file.
    bool reportsExisting = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

// Reads until count is met or the file ends. Reaching the end is a success with a smaller count:
// with 10 bytes left and 16 asked for, it returns TRUE and *read is 10, and the next call returns
// TRUE with 0.
BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* read, OVERLAPPED*) {
    if (read) *read = 0;
    // Null for an unknown handle and also for one whose object is not a FileObject.
    auto* file = platform::kernel::Lookup<FileObject>(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(file->access & GENERIC_READ)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD done = 0;
    while (done < count) {
        ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Bytes read before the error are still reported.
            if (read) *read = done;
            SetLastError(errno == EISDIR ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
            return FALSE;
        }
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (read) *read = done;
    return TRUE;
}

// Writes the whole count or fails, reporting in *written how much was written either way. An armed
// write fault cuts the call short and makes it fail.
BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* written, OVERLAPPED*) {
    if (written) *written = 0;
    auto* file = platform::kernel::Lookup<FileObject>(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(file->access & GENERIC_WRITE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD limit = count;
    bool injected = false;
    // After FailWriteFile(2, 100) the first call takes the counter from 2 to 1 and writes in full.
    // The second takes it to 0, writes at most 100 bytes and fails with ERROR_DISK_FULL.
    if (FileState* state = State(); state->writeFaultIn > 0 && --state->writeFaultIn == 0) {
        limit = std::min(count, state->writeFaultBytes);
        injected = true;
    }
    DWORD done = 0;
    while (done < limit) {
        ssize_t n = write(file->fd, static_cast<const char*>(buffer) + done, limit - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (written) *written = done;
            // A write that makes no progress is treated as a full disk, which also keeps the loop
            // from spinning.
            platform::files::SetErrorFromErrno(n == 0 ? ENOSPC : errno);
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (written) *written = done;
    if (injected) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return TRUE;
}

// Returns once fsync has pushed the file's data to the host's storage.
BOOL FlushFileBuffers(HANDLE handle) {
    auto* file = platform::kernel::Lookup<FileObject>(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (fsync(file->fd) != 0) {
        platform::files::SetErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

// Moves the file position by a 32-bit distance, or a 64-bit one when distanceHigh is given, and
// returns the low half of the new position.
DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
    auto* file = platform::kernel::Lookup<FileObject>(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return kInvalidSetFilePointer;
    }
    // The low half goes through uint32_t so its sign does not spill into the high half: high -1
    // with low -16 gives 0xFFFFFFFFFFFFFFF0, which is -16. Without a high half the distance is a
    // signed 32-bit number.
    int64_t offset = distanceHigh ? ((static_cast<int64_t>(*distanceHigh) << 32) | static_cast<uint32_t>(distance))
                                  : static_cast<int64_t>(distance);
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kInvalidSetFilePointer;
    }
    off_t base = whence == SEEK_SET ? 0 : lseek(file->fd, 0, whence);
    // A position before the start has its own error: base 10 with offset -16 gives -6.
    if (base + offset < 0) {
        SetLastError(kErrorNegativeSeek);
        return kInvalidSetFilePointer;
    }
    off_t position = lseek(file->fd, static_cast<off_t>(base + offset), SEEK_SET);
    if (position < 0) {
        platform::files::SetErrorFromErrno(errno);
        return kInvalidSetFilePointer;
    }
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
    // Position 0x1FFFFFFFF has the low half 0xFFFFFFFF, the same as the failure value, so the
    // cleared error is what tells a caller that the call worked.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(position & 0xFFFFFFFFu);
}

// Splits the size into halves: 0x100000005 bytes gives *sizeHigh 1 and returns 5. The error is
// cleared because a low half of 0xFFFFFFFF equals INVALID_FILE_SIZE.
DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh) {
    auto* file = platform::kernel::Lookup<FileObject>(handle);
    struct stat st;
    if (!file || fstat(file->fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(st.st_size & 0xFFFFFFFF);
}

// Fills in whichever times are asked for; null pointers are skipped. The creation time starts as
// the last write and is replaced by the birth time if the host has one.
BOOL GetFileTime(HANDLE handle, FILETIME* created, FILETIME* accessed, FILETIME* written) {
    auto* file = platform::kernel::Lookup<FileObject>(handle);
    struct stat st;
    if (!file || fstat(file->fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (created) {
        *created = platform::files::ToFileTime(st.st_mtim);
#ifdef STATX_BTIME
        struct statx sx;
        // AT_EMPTY_PATH makes statx describe the descriptor itself. The mask is tested too,
        // because statx can succeed on a file system that records no birth time.
        if (statx(file->fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
            *created = platform::files::ToFileTime(
                {static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)});
        }
#endif
    }
    if (accessed) *accessed = platform::files::ToFileTime(st.st_atim);
    if (written) *written = platform::files::ToFileTime(st.st_mtim);
    return TRUE;
}

// Closes handles of all object kinds; only a FileObject has an entry to take off the open list
// first. Done the other way round, the list would hold a pointer to a destroyed object.
BOOL CloseHandle(HANDLE object) {
    if (auto* file = platform::kernel::Lookup<FileObject>(object)) {
        if (FileState* state = g_state.IfMade()) std::erase(state->open, file);
    }
    if (!platform::kernel::RemoveHandle(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
    auto resolved = ResolveOrFail(path);
    if (!resolved) return FALSE;
    struct stat st;
    // Looks at the entry itself: a link is deleted and its target stays, and the read-only test
    // below is skipped for links.
    if (lstat(resolved->host.c_str(), &st) != 0) {
        platform::files::SetErrorFromErrno(errno, &resolved->host);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode) || resolved->isMountPoint) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // As on the phone, a read-only file stays until its attribute is cleared.
    if (!S_ISLNK(st.st_mode) && platform::files::IsReadOnly(st, resolved->host)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // POSIX would unlink an open file without complaint, so the refusal has to be made here.
    if (IsOpen(*State(), st)) {
        SetLastError(kErrorSharingViolation);
        return FALSE;
    }
    if (unlink(resolved->host.c_str()) != 0) {
        platform::files::SetErrorFromErrno(errno, &resolved->host);
        return FALSE;
    }
    return TRUE;
}

// An existing target fails with ERROR_ALREADY_EXISTS, unless it is the source under another
// spelling.
BOOL MoveFileW(LPCWSTR from, LPCWSTR to) { return Move(from, to, false); }

// Only MOVEFILE_REPLACE_EXISTING has an effect; the other flags are ignored.
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) { return Move(from, to, flags & MOVEFILE_REPLACE_EXISTING); }

BOOL CreateDirectoryW(LPCWSTR path, SECURITY_ATTRIBUTES*) {
    auto resolved = ResolveOrFail(path);
    if (!resolved) return FALSE;
    // A mount's own folder is there already, so it is reported as existing without asking the
    // host.
    if (resolved->isMountPoint) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (mkdir(resolved->host.c_str(), 0777) != 0) {
        // For mkdir a missing entry means the parent folder is missing, so this is a path error
        // and not a file error.
        if (errno == ENOENT) {
            SetLastError(ERROR_PATH_NOT_FOUND);
        } else {
            platform::files::SetErrorFromErrno(errno, &resolved->host);
        }
        return FALSE;
    }
    return TRUE;
}

// Removes an empty folder; one with entries fails with the directory-not-empty code from
// ErrorFromErrno. Mount folders are refused.
BOOL RemoveDirectoryW(LPCWSTR path) {
    auto resolved = ResolveOrFail(path);
    if (!resolved) return FALSE;
    if (resolved->isMountPoint) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (rmdir(resolved->host.c_str()) != 0) {
        // A file at this path gives ENOTDIR. Passed on as ENOENT it becomes ERROR_FILE_NOT_FOUND,
        // where ENOTDIR itself would say that the path is missing.
        platform::files::SetErrorFromErrno(errno == ENOTDIR ? ENOENT : errno, &resolved->host);
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR path) {
    auto resolved = ResolveOrFail(path);
    if (!resolved) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (stat(resolved->host.c_str(), &st) != 0) {
        platform::files::SetErrorFromErrno(errno, &resolved->host);
        return INVALID_FILE_ATTRIBUTES;
    }
    // Only the card's own folder carries the storage card mark, not the entries inside it.
    bool card = resolved->isMountPoint && resolved->mount->storageCard;
    // The root has no components, and back() on an empty vector is undefined. Attributes uses the
    // name to hide entries that begin with a dot.
    std::u16string name = resolved->components.empty() ? std::u16string() : resolved->components.back();
    return platform::files::Attributes(st, resolved->host, name, card);
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) {
    auto resolved = ResolveOrFail(path);
    if (!resolved) return FALSE;
    struct stat st;
    if (stat(resolved->host.c_str(), &st) != 0) {
        platform::files::SetErrorFromErrno(errno, &resolved->host);
        return FALSE;
    }
    // Only read-only has a host counterpart (the write permission).
    mode_t mode = st.st_mode & 07777;
    // Read-only clears every write bit, and clearing it gives back the owner's alone: 0664 becomes
    // 0444 and then 0644.
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
    // chmod is skipped when nothing changes, so setting other attributes does not fail on a file
    // whose mode this user may not change.
    if (mode != (st.st_mode & 07777) && chmod(resolved->host.c_str(), mode) != 0) {
        platform::files::SetErrorFromErrno(errno, &resolved->host);
        return FALSE;
    }
    return TRUE;
}

// Splits a count of 100 ns ticks since 1601 into UTC calendar fields.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
    if (!fileTime || !systemTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint64_t ticks = (static_cast<uint64_t>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
    // Values with the top bit set are refused, so the rest fits a signed 64-bit number.
    if (ticks >= 0x8000000000000000ull) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Seconds from 1601 to 1970. A tick count of 116444736000000000 is 11644473600 seconds, which
    // leaves 0, the start of 1970.
    constexpr int64_t kEpochDifference = 11644473600LL;
    time_t seconds = static_cast<time_t>(static_cast<int64_t>(ticks / 10000000) - kEpochDifference);
    struct tm parts;
    if (!gmtime_r(&seconds, &parts)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // struct tm counts years from 1900 and months from 0.
    systemTime->wYear = static_cast<WORD>(parts.tm_year + 1900);
    systemTime->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    systemTime->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    systemTime->wDay = static_cast<WORD>(parts.tm_mday);
    systemTime->wHour = static_cast<WORD>(parts.tm_hour);
    systemTime->wMinute = static_cast<WORD>(parts.tm_min);
    systemTime->wSecond = static_cast<WORD>(parts.tm_sec);
    // 10000 ticks make a millisecond: 116444736001230000 / 10000 is 11644473600123, and the
    // remainder by 1000 is 123.
    systemTime->wMilliseconds = static_cast<WORD>((ticks / 10000) % 1000);
    return TRUE;
}

// Shifts a UTC time by the local zone's offset at that same moment, so a summer date gets the
// summer offset whatever the date is now.
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localTime) {
    if (!fileTime || !localTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint64_t ticks = (static_cast<uint64_t>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
    constexpr int64_t kEpochDifference = 11644473600LL;
    time_t seconds = static_cast<time_t>(static_cast<int64_t>(ticks / 10000000) - kEpochDifference);
    struct tm parts;
    // Seconds east of UTC; 3600 adds 36000000000 ticks. If the conversion fails, the time passes
    // through unshifted.
    long offset = localtime_r(&seconds, &parts) ? parts.tm_gmtoff : 0;
    int64_t local = static_cast<int64_t>(ticks) + static_cast<int64_t>(offset) * 10000000LL;
    // A time just after the start of 1601 would go below zero in a zone west of UTC, so it is held
    // at 0.
    if (local < 0) local = 0;
    localTime->dwLowDateTime = static_cast<DWORD>(local & 0xFFFFFFFF);
    localTime->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(local) >> 32);
    return TRUE;
}

void GetSystemTimeAsFileTime(FILETIME* now) {
    struct timespec t {};
    clock_gettime(CLOCK_REALTIME, &t);
    if (now) *now = platform::files::ToFileTime(t);
}

// Opens a stdio stream by device path. It does its own open so that only regular files get
// through, then hands the descriptor to fdopen. The stream has no FileObject, so the share modes
// and IsOpen do not take it into account.
FILE* _wfopen(LPCWSTR path, LPCWSTR mode) {
    if (!mode || (mode[0] != u'r' && mode[0] != u'w' && mode[0] != u'a')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto resolved = ResolveOrFail(path);
    if (!resolved) return nullptr;
    bool update = false;
    bool exclusive = false;
    // The mode for fdopen, rebuilt from the characters it needs. "wx+b" becomes "w+b", with the
    // 'x' carried by O_EXCL instead; other characters are dropped.
    std::string narrow(1, static_cast<char>(mode[0]));
    for (LPCWSTR m = mode + 1; *m; ++m) {
        if (*m == u'+') update = true;
        if (*m == u'x') exclusive = true;
        if (*m == u'+' || *m == u'b') narrow.push_back(static_cast<char>(*m));
    }
    int flags = update ? O_RDWR : mode[0] == u'r' ? O_RDONLY : O_WRONLY;
    // Only 'r' requires the file to exist already.
    if (mode[0] != u'r') flags |= O_CREAT;
    if (mode[0] == u'a') flags |= O_APPEND;
    if (exclusive && mode[0] == u'w') flags |= O_EXCL;
    // Truncated only once it is known to be a regular file.
    int fd = OpenRegularFile(resolved->host, flags);
    if (fd < 0 || (mode[0] == u'w' && ftruncate(fd, 0) != 0)) {
        // Translated before close below, which could change errno.
        platform::files::SetErrorFromErrno(errno, &resolved->host);
        if (fd >= 0) close(fd);
        return nullptr;
    }
    // fdopen does not truncate for 'w', which is why ftruncate was called above.
    FILE* stream = fdopen(fd, narrow.c_str());
    if (!stream) {
        platform::files::SetErrorFromErrno(errno, &resolved->host);
        // The stream takes over the descriptor only on success, so here it still has to be closed.
        close(fd);
    }
    return stream;
}

namespace platform::files {

// Arms one failing WriteFile: the nth counted call from now, starting at 1, writes at most `bytes`
// and reports a full disk. An nth of 0 or less disarms it, which is how ClearWriteFault works.
void FailWriteFile(int nth, DWORD bytes) {
    if (FileState* state = State()) {
        state->writeFaultIn = nth > 0 ? nth : 0;
        state->writeFaultBytes = bytes;
    }
}

void ClearWriteFault() { FailWriteFile(0); }

}  // namespace platform::files
