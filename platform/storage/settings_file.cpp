#include "storage/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/internal/host_files.h"

namespace fs = std::filesystem;

namespace platform::settings {

namespace {

// Far above what five settings and the file browser's keys take; a store
// past it is not one the program wrote, and reading it would cost every
// start seconds and gigabytes.
constexpr size_t kMaxStoreBytes = 16u << 20;

}  // namespace

std::optional<Tree> LoadFile(const fs::path& file) {
    host::RemoveStaleTemporaries(file);
    host::FileRead read = host::ReadRegularFile(file, kMaxStoreBytes);
    if (read.status == host::FileRead::Status::Missing) return *Parse("");
    std::string reason;
    std::optional<Tree> tree;
    if (read.status == host::FileRead::Status::TooLarge) {
        reason = "larger than " + std::to_string(kMaxStoreBytes >> 20) + " MB";
    } else if (read.status != host::FileRead::Status::Read) {
        std::fprintf(stderr,
                     "tintora: cannot read the settings store %s (%s); it is kept as it is, and this session "
                     "starts with empty settings that are not saved\n",
                     file.c_str(), host::DescribeRead(read).c_str());
        return std::nullopt;
    } else if ((tree = Parse(read.bytes, &reason))) {
        return std::move(*tree);
    }
    fs::path aside = file;
    aside += ".damaged";
    std::error_code ec;
    fs::rename(file, aside, ec);
    std::fprintf(stderr, "tintora: the settings store %s is damaged (%s); starting with empty settings%s%s\n",
                 file.c_str(), reason.c_str(), ec ? "" : ", the damaged file is kept as ", ec ? "" : aside.c_str());
    return *Parse("");
}

bool SaveFile(const fs::path& file, const Tree& tree, std::string* error) {
    std::string text = Format(tree);
    // A store that already holds exactly this text stays as it is: most runs
    // end with the settings they started with, and a flushed replacement
    // costs more than the rest of such a run's exit.
    host::FileRead stored = host::ReadRegularFile(file, kMaxStoreBytes);
    if (stored.status == host::FileRead::Status::Read && stored.bytes == text) return true;
    std::error_code ec;
    fs::create_directories(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ec);
    if (host::ReplaceFile(file, text)) return true;
    if (error) *error = std::string("replace: ") + std::strerror(errno);
    return false;
}

}  // namespace platform::settings
