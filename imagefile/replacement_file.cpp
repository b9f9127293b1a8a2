#include "imagefile/replacement_file.h"

#include <new>

namespace {

// Temporary files are named "<target>.~XXXXXXXX.tmp" with eight random hex
// digits, so no file left in the way (by a killed save or by anyone else)
// holds a name the next save needs; a taken name just means another draw.
constexpr int kTemporaryNameTries = 16;
constexpr int kSuffixRoom = 16;
constexpr WCHAR kTemporaryPattern[] = u".~*.tmp";
constexpr int kTemporaryOpeningLength = 2;  // ".~"
constexpr int kTemporaryDigits = 8;
constexpr int kTemporaryEndingLength = 4;  // ".tmp"
// Only what a save of ours makes goes: a file, not a folder, not read-only,
// not the system's (which a file of another user is).
constexpr DWORD kNotOurTemporary = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM;
// A temporary file of ours that nobody has written to for this long was
// left by a save that was killed: a save writes its file without pause.
constexpr ULONGLONG kStaleTemporaryTicks = 60ULL * 60 * 10000000;  // an hour of 100 ns ticks

ULONGLONG Ticks(const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

bool IsHexDigit(WCHAR c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// The pattern also finds the user's own "Image.bmp.~notes.tmp": a name of
// ours holds exactly eight hex digits between the two.
bool IsTemporaryName(LPCWSTR name, int targetNameLength) {
    if (lstrlenW(name) != targetNameLength + kTemporaryOpeningLength + kTemporaryDigits + kTemporaryEndingLength)
        return false;
    for (int i = 0; i < kTemporaryDigits; ++i) {
        if (!IsHexDigit(name[targetNameLength + kTemporaryOpeningLength + i])) return false;
    }
    return true;
}

bool NameTaken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// Both make the file at the name itself, never through whatever is there.
HANDLE CreateNewFile(LPCWSTR path) {
    return CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

FILE* CreateNewStream(LPCWSTR path) { return _wfopen(path, u"wbx"); }

std::unique_ptr<WCHAR[]> CopyOf(LPCWSTR text) {
    int count = lstrlenW(text);
    std::unique_ptr<WCHAR[]> out(new (std::nothrow) WCHAR[count + 1]);
    if (out != nullptr) {
        lstrcpyW(out.get(), text);
    }
    return out;
}

}  // namespace

CReplacementFile::CReplacementFile(LPCWSTR targetPath)
    : target(targetPath != nullptr ? CopyOf(targetPath) : nullptr), temporary(), created(false) {
    if (target == nullptr) {
        return;
    }
    // The target's own name with a suffix keeps the file in the same folder,
    // so the final move is a rename within one store.
    temporary.reset(new (std::nothrow) WCHAR[lstrlenW(target.get()) + kSuffixRoom]);
}

CReplacementFile::~CReplacementFile() { Discard(); }

bool CReplacementFile::TargetWritable() const {
    if (target == nullptr || temporary == nullptr || target[0] == 0) {
        return false;
    }
    DWORD attributes = GetFileAttributesW(target.get());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

bool CReplacementFile::Begin() {
    if (created || !TargetWritable()) {
        return false;
    }
    RemoveStaleTemporaries();
    return true;
}

void CReplacementFile::DrawTemporaryName() {
    _snwprintf16(temporary.get(), lstrlenW(target.get()) + kSuffixRoom, u"%s.~%08x.tmp", target.get(), Random());
}

void CReplacementFile::RemoveStaleTemporaries() {
    int targetLength = lstrlenW(target.get());
    int folderLength = targetLength;
    while (folderLength > 0 && target[folderLength - 1] != u'\\') {
        --folderLength;
    }
    std::unique_ptr<WCHAR[]> path(new (std::nothrow) WCHAR[targetLength + MAX_PATH + kSuffixRoom]);
    if (path == nullptr) {
        return;
    }
    _snwprintf16(path.get(), targetLength + kSuffixRoom, u"%s%s", target.get(), kTemporaryPattern);
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(path.get(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & kNotOurTemporary) == 0 &&
                IsTemporaryName(found.cFileName, targetLength - folderLength) &&
                Ticks(now) - Ticks(found.ftLastWriteTime) > kStaleTemporaryTicks) {
                lstrcpynW(path.get() + folderLength, found.cFileName, MAX_PATH);
                DeleteFileW(path.get());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
}

template <typename File>
File CReplacementFile::CreateAtFreshName(File (*create)(LPCWSTR path), File failed) {
    if (!Begin()) {
        return failed;
    }
    for (int i = 0; i < kTemporaryNameTries; ++i) {
        DrawTemporaryName();
        File file = create(temporary.get());
        if (file != failed) {
            created = true;
            return file;
        }
        if (!NameTaken(GetLastError())) {
            break;
        }
    }
    return failed;
}

HANDLE CReplacementFile::Create() { return CreateAtFreshName(CreateNewFile, INVALID_HANDLE_VALUE); }

FILE* CReplacementFile::CreateStream() { return CreateAtFreshName<FILE*>(CreateNewStream, nullptr); }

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
    HANDLE file =
        CreateFileW(temporary.get(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return MoveIntoPlace(false);
    }
    return Commit(file);
}

bool CReplacementFile::MoveIntoPlace(bool ready) {
    if (!created) {
        return false;
    }
    if (!ready || !MoveFileExW(temporary.get(), target.get(), MOVEFILE_REPLACE_EXISTING)) {
        Discard();
        return false;
    }
    created = false;
    return true;
}

void CReplacementFile::Discard() {
    if (created) {
        DeleteFileW(temporary.get());
        created = false;
    }
}
