// The recovery copy's file: the working picture (24-bit rows, bottom row
// first, blue-green-red, each row padded to four bytes) with its document
// path and type, one file that is replaced as a whole, so that a crash at
// any moment leaves the old copy or the new one, never a mix.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "imagefile/pixel_block.h"

namespace recovery {

struct Document {
    std::u16string path;  // the device path, empty when the picture has none
    int type = -1;
    int width = 0;
    int height = 0;
    // The file as read, whose rows the picture shows from `rowsAt` on.
    std::string bytes;
    size_t rowsAt = 0;

    // A block that shows the rows where they lie, valid while the document
    // stands unchanged.
    PixelBlock Picture();
};

// Writes the copy through a replacement file beside `file` (made
// exclusively under a random name, flushed, then renamed over it). False
// with the reason in `error`; `file` then stays as it was.
bool Write(const std::filesystem::path& file, const PixelBlock& picture, std::u16string_view path, int type,
           std::string* error);

// What a start finds in the home.
struct Found {
    enum class Kind { None, Document, Bad } kind = Kind::None;
    std::optional<Document> document;  // Kind::Document
    std::string reason;                // Kind::Bad: why it is not a copy
};
// Reads the copy at `file`. A file that is there but damaged, unreadable,
// not a regular file or larger than any copy can be is Bad, and one of that
// size is not read at all.
Found Read(const std::filesystem::path& file);

// Renames `file` to the same name with `suffix` added, replacing what had
// that name; false when it could not be renamed.
bool SetAside(const std::filesystem::path& file, std::string_view suffix, std::filesystem::path* aside);

}  // namespace recovery
