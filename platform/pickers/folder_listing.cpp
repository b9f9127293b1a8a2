/*
 * Lists a folder's entries for display and does the small path work of joining, finding the parent
 * and testing for a folder. Paths use backslashes, and "\" alone is the root, where ParentOf
 * stops.
 */
#include "pickers/folder_listing.h"

#include <algorithm>

#include "platform/kernel.h"
#include "platform/wstring.h"

namespace platform::pickers {

std::vector<Entry> ListFolder(const std::u16string& folder,
                              const std::function<bool(const std::u16string&)>& wantFile) {
    std::vector<Entry> entries;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(JoinPath(folder, u"*").c_str(), &data);
    // A folder that cannot be searched looks the same to the caller as an empty one.
    if (find == INVALID_HANDLE_VALUE) return entries;
    do {
        std::u16string name = data.cFileName;
        // In a do-while loop, continue still runs the condition, so the search moves on.
        if (name == u"." || name == u"..") continue;
        bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Folders skip the filter so that the user can always enter them.
        if (isFolder || wantFile(name)) entries.push_back({name, isFolder});
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder;
        int c = lstrcmpiW(a.name.c_str(), b.name.c_str());
        // Names that compare equal here fall back to plain unit order, which keeps the sorting
        // definite.
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return entries;
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
    if (folder.empty() || folder.back() == u'\\') return folder + name;
    return folder + u"\\" + name;
}

std::u16string ParentOf(const std::u16string& path) {
    std::u16string p = path;
    while (p.size() > 1 && p.back() == u'\\') p.pop_back();
    size_t cut = p.find_last_of(u'\\');
    // "\a" and a path without a backslash both give the root; "\a\b\" gives "\a".
    if (cut == std::u16string::npos || cut == 0) return u"\\";
    return p.substr(0, cut);
}

bool FolderExists(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace platform::pickers
