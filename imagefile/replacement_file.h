// Saving without risk to the file already there: the new content goes to a
// fresh file in the target's folder, which takes the target's place only
// once every byte of it is written and flushed. Until then the target is
// untouched, and a save that fails leaves no temporary file behind; what a
// killed save left beside the target goes with the next save of it.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/windows.h"

class CReplacementFile {
public:
    explicit CReplacementFile(LPCWSTR target);
    // Removes the temporary file unless it was committed.
    ~CReplacementFile();
    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    // Whether the target may be written at all: not a folder, not read-only.
    bool TargetWritable() const;
    // The new temporary file, open for writing; INVALID_HANDLE_VALUE when it
    // cannot be made (a missing folder, for one).
    HANDLE Create();
    // The new temporary file as a binary output stream, or null.
    FILE* CreateStream();
    // Flushes and closes the temporary file that Create gave and moves it over
    // the target. On failure the temporary file is removed and false returned.
    bool Commit(HANDLE file);
    // The same for the stream that CreateStream gave.
    bool CommitStream(FILE* stream);
    // Removes the temporary file.
    void Discard();

private:
    // Whether a temporary file may be made now; clears away stale ones.
    bool Begin();
    // Draws temporary names until `create` makes a file at one of them.
    template <typename File>
    File CreateAtFreshName(File (*create)(LPCWSTR path), File failed);
    void DrawTemporaryName();
    void RemoveStaleTemporaries();
    bool MoveIntoPlace(bool ready);

    std::unique_ptr<WCHAR[]> target;
    std::unique_ptr<WCHAR[]> temporary;
    bool created;
};
