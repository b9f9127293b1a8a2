// Reading and writing the settings store's file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/internal/settings_text.h"

namespace platform::settings {

// The tree kept in `file`; empty when there is none. Damaged content (and a
// store of more than 16 MB) is reported on standard error, set aside as
// "<file>.damaged" so the next save does not destroy it, and read as an
// empty store. A file that exists but cannot be read (no permission, say, or
// a FIFO at its name) is reported and gives nullopt: it must then never be
// saved over, or the values it holds would be lost.
std::optional<Tree> LoadFile(const std::filesystem::path& file);

// Replaces `file` with the tree so that a crash at any moment leaves the old
// or the new content: a temporary file in the same folder is written and
// flushed, renamed over the file, and the folder is flushed. False with the
// reason in `error` when it could not be done (the old file then stays).
bool SaveFile(const std::filesystem::path& file, const Tree& tree, std::string* error);

}  // namespace platform::settings
