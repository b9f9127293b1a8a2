// The entries of a device folder as the pickers show them: sub-folders
// first, then the files, each group by name without regard to case.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::pickers {

struct Entry {
    std::u16string name;
    bool folder = false;
};

std::vector<Entry> ListFolder(const std::u16string& folder, const std::function<bool(const std::u16string&)>& wantFile);

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);
std::u16string ParentOf(const std::u16string& path);  // "\" for a top-level entry
bool FolderExists(const std::u16string& path);

}  // namespace platform::pickers
