/*
 * Implements the Win32 file search on top of host folders. FindFirstFileW does all the listing at
 * once: it resolves the device pattern, gathers the matching host entries and mount folders, sorts
 * them and stores the result in a Search behind a handle. FindNextFileW only steps through that
 * snapshot, so files made or removed later do not change a running search. FindClose ends it.
 */
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "platform/device.h"
#include "platform/kernel.h"
#include "platform/wstring.h"
#include "storage/device_paths.h"
#include "storage/file_facts.h"
#include "storage/handles.h"

namespace fs = std::filesystem;

namespace {

// Holds finished records, with next as the index of the one to hand out. A Search gets a handle
// only when it has at least one entry.
struct Search final : platform::kernel::Object {
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

// '*' any run, '?' any one character, without regard to case; "*.*"
// matches names without a dot too, as it does on the phone.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
    if (pattern == u"*.*") return true;
    // On a mismatch the latest '*' swallows one more character and matching resumes after it. For
    // "a*b" and "acab", the star first takes nothing, then "c", then "ca", after which 'b' matches
    // and the name ends.
    size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || towlower16(pattern[p]) == towlower16(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // Leftover stars match an empty run, so "abc*" accepts "abc"; any other leftover means the
    // name was too short.
    return p == pattern.size();
}

bool Fill(WIN32_FIND_DATAW& data, const fs::path& host, const std::u16string& name, bool storageCard) {
    struct stat st;
    // A name needs room for its terminator in cFileName, hence >= MAX_PATH. On false the caller
    // leaves the entry out, which also covers files that vanished during the listing and dangling
    // links.
    if (stat(host.c_str(), &st) != 0 || name.size() >= MAX_PATH) return false;
    data = {};
    data.dwFileAttributes = platform::files::Attributes(st, host, name, storageCard);
    data.ftCreationTime = platform::files::CreationTime(host, st);
    data.ftLastAccessTime = platform::files::ToFileTime(st.st_atim);
    data.ftLastWriteTime = platform::files::ToFileTime(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
        // A 5 GiB file, 0x140000000 bytes, gives high 1 and low 0x40000000. Folders keep the zero
        // size set above.
        data.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
        data.nFileSizeLow = static_cast<DWORD>(st.st_size & 0xFFFFFFFF);
    }
    std::copy(name.begin(), name.end(), data.cFileName);
    data.cFileName[name.size()] = 0;
    return true;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
    if (!pattern || !data || !platform::Device::Exists()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    DWORD error = ERROR_PATH_NOT_FOUND;
    auto resolved = platform::files::Resolve(std::u16string_view(pattern), &error, true);
    // Without components there is no last part to use as a pattern, and back() below needs one.
    if (!resolved || resolved->components.empty()) {
        SetLastError(resolved ? ERROR_FILE_NOT_FOUND : error);
        return INVALID_HANDLE_VALUE;
    }
    // The last component is the name pattern and those before it are the folder: "\Windows\*.exe"
    // splits into "*.exe" and "Windows".
    std::u16string namePattern = resolved->components.back();
    std::vector<std::u16string> folderComponents(resolved->components.begin(), resolved->components.end() - 1);
    fs::path folder = resolved->host.parent_path();
    // A search for a mount folder's own name looks in its parent's listing.
    if (resolved->isMountPoint) {
        // The host parent of a mounted folder need not be the folder that holds it on the device,
        // so the device path is resolved again without its last part.
        DWORD parentError = 0;
        auto parent = platform::files::Resolve(platform::files::JoinDevicePath(folderComponents), &parentError);
        if (!parent) {
            SetLastError(parentError);
            return INVALID_HANDLE_VALUE;
        }
        folder = parent->host;
    }
    auto search = std::make_unique<Search>();
    std::vector<const platform::files::MountPoint*> mounts = platform::files::ChildMounts(folderComponents);
    // A mount hides a host entry of the same name. Skipping that entry in the host loop keeps the
    // name from being listed twice.
    auto isMounted = [&](std::u16string_view name) {
        return std::any_of(mounts.begin(), mounts.end(),
                           [&](const auto* m) { return platform::files::EqualNoCase(m->components.back(), name); });
    };
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A folder that cannot be listed fails the search only if nothing is mounted in it; otherwise
    // the mounts are still matched.
    if (ec && mounts.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::u16string name = platform::Utf8ToWide(it->path().filename().string());
        if (isMounted(name) || !Matches(namePattern, name)) continue;
        WIN32_FIND_DATAW entry;
        if (Fill(entry, it->path(), name, false)) search->entries.push_back(entry);
    }
    for (const auto* m : mounts) {
        const std::u16string& name = m->components.back();
        WIN32_FIND_DATAW entry;
        if (Matches(namePattern, name) && Fill(entry, m->host, name, m->storageCard)) search->entries.push_back(entry);
    }
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The host lists a folder in no defined order, so sorting keeps the order steady from one
    // search to the next.
    std::sort(search->entries.begin(), search->entries.end(),
              [](const auto& a, const auto& b) { return lstrcmpiW(a.cFileName, b.cFileName) < 0; });
    *data = search->entries[0];
    // Entry 0 goes out with this call, so FindNextFileW starts at entry 1.
    search->next = 1;
    return platform::kernel::AddHandle(std::move(search));
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
    // Lookup also checks the object's type, so a live handle to something other than a search is
    // refused.
    auto* search = platform::kernel::Lookup<Search>(find);
    if (!search || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The index stays at the end, so further calls fail the same way and leave the caller's data
    // untouched.
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = search->entries[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    // The type check comes first so that a handle to another kind of object is not closed here.
    if (!platform::kernel::Lookup<Search>(find) || !platform::kernel::RemoveHandle(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
