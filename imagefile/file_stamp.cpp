/*
 * Takes a file's size and times from a directory search, without opening the file, and compares
 * two such stamps field by field.
 */
#include "imagefile/file_stamp.h"

namespace {

bool SameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

}  // namespace

FileStamp ReadFileStamp(const CTextString& path) {
    FileStamp stamp = {};
    LPCWSTR wide = path.GetWide();
    if (wide == nullptr) {
        return stamp;
    }
    WIN32_FIND_DATAW facts = {};
    HANDLE search = FindFirstFileW(wide, &facts);
    if (search == INVALID_HANDLE_VALUE) {
        return stamp;
    }
    FindClose(search);
    // A folder at the path counts as no file, so the stamp stays unknown.
    if (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return stamp;
    }
    stamp.known = true;
    stamp.sizeHigh = facts.nFileSizeHigh;
    stamp.sizeLow = facts.nFileSizeLow;
    stamp.created = facts.ftCreationTime;
    stamp.written = facts.ftLastWriteTime;
    return stamp;
}

bool SameFileStamp(const FileStamp& a, const FileStamp& b) {
    // Two unknown stamps do not match, so a missing file is not reported as unchanged.
    return a.known && b.known && a.sizeHigh == b.sizeHigh && a.sizeLow == b.sizeLow && SameTime(a.created, b.created) &&
           SameTime(a.written, b.written);
}
