// What tells whether a file is still the one a document was read from or
// last written to: its size and its creation and write times, as the
// device's file system reports them. Another program that changes the file,
// or puts another in its place, changes one of them.
#pragma once

#include "imagefile/text_string.h"
#include "platform/windows.h"

struct FileStamp {
    bool known;
    DWORD sizeHigh;
    DWORD sizeLow;
    FILETIME created;
    FILETIME written;
};

// The stamp of the file at path; known is false when there is none.
FileStamp ReadFileStamp(const CTextString& path);
// True when both are known and alike.
bool SameFileStamp(const FileStamp& a, const FileStamp& b);
