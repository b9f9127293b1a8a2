/*
 * Reads and writes the settings store as a single text file. LoadFile first clears temporary files
 * left by dead processes, then parses the store; it returns nothing only when the file exists but
 * cannot be read. SaveFile writes a temporary file beside the store, flushes it and renames it
 * into place, so a save cut short leaves the old store intact.
 */
#include "storage/settings_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace platform::settings {

namespace {

constexpr std::string_view kTemporaryTag = ".tmp-";

// A save that was killed leaves its temporary file; the process id in its
// name tells whether its writer is gone.
void RemoveStaleTemporaries(const fs::path& file) {
    std::error_code ec;
    std::string prefix = file.filename().string() + std::string(kTemporaryTag);
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 sends nothing and only tests whether the process exists. ESRCH alone proves the
        // writer gone; EPERM means it is alive under another user. The pid > 0 test matters
        // because kill treats zero and negative ids as process groups.
        if (pid > 0 && pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            fs::remove(it->path(), ec);
        }
    }
}

bool ReadWhole(const fs::path& file, std::string& out, int& error) {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes would loop forever, so it is treated as a full disk; the
            // caller reads the reason from errno.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

std::optional<Tree> LoadFile(const fs::path& file) {
    RemoveStaleTemporaries(file);
    std::string text;
    int error = 0;
    if (!ReadWhole(file, text, error)) {
        // A missing file is a normal first start, with empty settings that can be saved.
        if (error == ENOENT) return *Parse("");
        std::fprintf(stderr,
                     "tintora: cannot read the settings store %s (%s); it is kept as it is, and this session "
                     "starts with empty settings that are not saved\n",
                     file.c_str(), std::strerror(error));
        return std::nullopt;
    }
    std::string reason;
    if (std::optional<Tree> tree = Parse(text, &reason)) return std::move(*tree);
    fs::path aside = file;
    aside += ".damaged";
    std::error_code ec;
    // Moves the damaged file out of the way of the next save, replacing any earlier one set aside.
    // The message names the copy only if the rename worked.
    fs::rename(file, aside, ec);
    std::fprintf(stderr, "tintora: the settings store %s is damaged (%s); starting with empty settings%s%s\n",
                 file.c_str(), reason.c_str(), ec ? "" : ", the damaged file is kept as ", ec ? "" : aside.c_str());
    return *Parse("");
}

bool SaveFile(const fs::path& file, const Tree& tree, std::string* error) {
    auto fail = [&](const char* step, int code) {
        if (error) *error = std::string(step) + ": " + std::strerror(code);
        return false;
    };
    std::string text = Format(tree);
    // A store that already holds exactly this text stays as it is: most runs
    // end with the settings they started with, and a flushed replacement
    // costs more than the rest of such a run's exit.
    std::string stored;
    int readError = 0;
    // A failed read is no error here; it just leads to a full write.
    if (ReadWhole(file, stored, readError) && stored == text) return true;
    std::error_code ec;
    fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    fs::create_directories(folder, ec);
    fs::path temporary = file;
    // Staying in the store's folder keeps the rename within one file system.
    temporary += std::string(kTemporaryTag) + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("create a temporary file", errno);
    // Data is flushed before the rename; otherwise a crash could leave the store's name on a file
    // with missing contents.
    if (!WriteAll(fd, text) || fsync(fd) != 0) {
        // Saved at once, because close and unlink may change errno.
        int e = errno;
        close(fd);
        unlink(temporary.c_str());
        return fail("write", e);
    }
    // close can still report a delayed write error, so the old store is not replaced until it
    // succeeds.
    if (close(fd) != 0) {
        int e = errno;
        unlink(temporary.c_str());
        return fail("write", e);
    }
    if (rename(temporary.c_str(), file.c_str()) != 0) {
        int e = errno;
        unlink(temporary.c_str());
        return fail("replace", e);
    }
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // Flushes the folder so that the rename itself survives a power loss. The result is
        // ignored because the new store is already in place.
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace platform::settings
