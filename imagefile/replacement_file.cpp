#include "imagefile/replacement_file.h"

#include <new>

namespace {

// Tries this many names beside the target before giving up: another save,
// or the remains of one that crashed, may hold the first ones.
constexpr int kTemporaryNameTries = 16;
constexpr int kSuffixRoom = 16;

WCHAR* CopyOf(LPCWSTR text) {
    int count = lstrlenW(text);
    WCHAR* out = new (std::nothrow) WCHAR[count + 1];
    if (out != nullptr) {
        lstrcpyW(out, text);
    }
    return out;
}

}  // namespace

CReplacementFile::CReplacementFile(LPCWSTR targetPath)
    : target(targetPath != nullptr ? CopyOf(targetPath) : nullptr), temporary(nullptr), created(false) {
    if (target == nullptr) {
        return;
    }
    // The target's own name with a suffix keeps the file in the same folder,
    // so the final move is a rename within one store.
    temporary = new (std::nothrow) WCHAR[lstrlenW(target) + kSuffixRoom];
}

CReplacementFile::~CReplacementFile() {
    Discard();
    delete[] target;
    delete[] temporary;
}

bool CReplacementFile::TargetWritable() const {
    if (target == nullptr || temporary == nullptr || target[0] == 0) {
        return false;
    }
    DWORD attributes = GetFileAttributesW(target);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

HANDLE CReplacementFile::Create() {
    if (created || !TargetWritable()) {
        return INVALID_HANDLE_VALUE;
    }
    for (int i = 0; i < kTemporaryNameTries; ++i) {
        _snwprintf16(temporary, lstrlenW(target) + kSuffixRoom, u"%s.~%d.tmp", target, i);
        HANDLE file =
            CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            created = true;
            return file;
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    return INVALID_HANDLE_VALUE;
}

FILE* CReplacementFile::CreateStream() {
    HANDLE file = Create();
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    CloseHandle(file);
    FILE* stream = _wfopen(temporary, u"wb");
    if (stream == nullptr) {
        Discard();
    }
    return stream;
}

bool CReplacementFile::Commit(HANDLE file) {
    bool flushed = FlushFileBuffers(file) != FALSE;
    if (!CloseHandle(file)) {
        flushed = false;
    }
    return MoveIntoPlace(flushed);
}

bool CReplacementFile::CommitStream(FILE* stream) {
    bool written = fflush(stream) == 0 && ferror(stream) == 0;
    if (fclose(stream) != 0) {
        written = false;
    }
    if (!written) {
        return MoveIntoPlace(false);
    }
    // The stream's own flush reaches the system only; the store is flushed
    // through a handle of the same file.
    HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return MoveIntoPlace(false);
    }
    return Commit(file);
}

bool CReplacementFile::MoveIntoPlace(bool ready) {
    if (!created) {
        return false;
    }
    if (!ready || !MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING)) {
        Discard();
        return false;
    }
    created = false;
    return true;
}

void CReplacementFile::Discard() {
    if (created) {
        DeleteFileW(temporary);
        created = false;
    }
}
