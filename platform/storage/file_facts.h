// What the device reports about host files: error codes, attributes, times.
#pragma once

#include <sys/stat.h>

#include <filesystem>

#include "platform/kernel.h"
#include "storage/device_paths.h"

namespace platform::files {

// The platform's error for a failed host call; `path` tells a missing file
// (its folder exists) from a missing folder.
DWORD ErrorFromErrno(int error, const std::filesystem::path* path = nullptr);
void SetErrorFromErrno(int error, const std::filesystem::path* path = nullptr);

// Attributes of an entry: a mount folder at the root of a storage card
// carries FILE_ATTRIBUTE_TEMPORARY; no write permission is read-only; an
// entry that is not a file or a folder, or is another user's, is a system one.
DWORD Attributes(const struct stat& st, const std::filesystem::path& host, std::u16string_view name, bool storageCard);
bool IsReadOnly(const struct stat& st, const std::filesystem::path& host);
FILETIME ToFileTime(const struct timespec& t);
FILETIME CreationTime(const std::filesystem::path& host, const struct stat& st);

}  // namespace platform::files
