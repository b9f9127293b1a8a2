// The program's own files on the host (the settings store, desktop.conf,
// the list of mounts, screenshots): read without ever waiting on what sits
// at a name, and replaced whole through a temporary file that nobody else
// can have prepared.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::host {

// Random bits from the kernel's pool without waiting on it; early in a boot
// the clock stands in.
uint32_t RandomWord();

struct FileRead {
    enum class Status { Read, Missing, NotRegular, TooLarge, Failed };
    Status status = Status::Failed;
    std::string bytes;
    int error = 0;  // errno for Failed
};

// The whole of a regular file of at most `limit` bytes. A FIFO, a device, a
// socket or a folder at the name (or at the end of a link) is NotRegular,
// found without blocking on it; anything larger than `limit` is TooLarge and
// not read.
FileRead ReadRegularFile(const std::filesystem::path& file, size_t limit);
// What ReadRegularFile found, in words for an error line.
std::string DescribeRead(const FileRead& read);

// "<target>.~XXXXXXXX.tmp" with eight random hex digits: the one form of
// the program's temporary files, beside the file they will replace.
std::filesystem::path TemporaryName(const std::filesystem::path& target);
// Whether `name` (a bare file name) is a temporary name of `targetName`.
bool IsTemporaryName(std::string_view name, std::string_view targetName);
// Removes the temporary files of `target` that a killed writer left: names
// of that form, regular files of this user, untouched for an hour.
void RemoveStaleTemporaries(const std::filesystem::path& target);

// Gives the file open on `fd` the permission bits of the regular file at
// `target`, and its group where this user may; nothing when there is none.
void TakeModeOf(int fd, const std::filesystem::path& target);

// A new content for a file: a temporary file made exclusively beside it
// (never through a link or a file left at the name), which takes the
// file's place only when committed, keeping the old file's mode. Removed
// when it goes uncommitted.
class ReplacementFile {
public:
    // The temporary file, open for writing with `mode` for a new target;
    // nullopt with errno set when none can be made.
    static std::optional<ReplacementFile> Create(const std::filesystem::path& target, mode_t mode = 0600);
    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ~ReplacementFile();

    int fd() const { return fd_; }
    bool Write(std::string_view bytes);
    // Flushes the content and renames it over the target, then flushes the
    // folder. False with errno set (the target then stays as it was).
    bool Commit();

private:
    ReplacementFile(std::filesystem::path target, std::filesystem::path temporary, int fd);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_;
};

// Writes `bytes` as the whole new content of `target` through a
// ReplacementFile; false with errno set.
bool ReplaceFile(const std::filesystem::path& target, std::string_view bytes, mode_t mode = 0600);

}  // namespace platform::host
