#include "storage/device_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/per_device.h"
#include "platform/device.h"
#include "platform/internal/files.h"
#include "platform/internal/host_files.h"
#include "platform/wstring.h"

namespace fs = std::filesystem;

namespace platform::files {

namespace {

struct MountTable {
    std::vector<std::unique_ptr<MountPoint>> mounts;  // longest device path first
};

PerDevice<MountTable> g_mounts;

fs::path Canonical(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(fs::absolute(p, ec), ec);
    return ec ? p.lexically_normal() : c;
}

bool IsInside(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

bool IsPhoneFolder(std::u16string_view name) {
    return EqualNoCase(name, u"My Documents") || EqualNoCase(name, u"Windows") || EqualNoCase(name, u"Program Files");
}

std::vector<std::u16string> SplitDevicePath(std::u16string_view path) {
    std::vector<std::u16string> parts;
    std::u16string current;
    for (char16_t c : path) {
        if (c == u'\\' || c == u'/') {
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

void SortMounts(MountTable& table) {
    std::stable_sort(table.mounts.begin(), table.mounts.end(),
                     [](const auto& a, const auto& b) { return a->components.size() > b->components.size(); });
}

// Root folders that copies of the program once kept in the home for every
// host folder they were handed, one a line: still reached under the names
// they were given, never added to (a folder handed over now is mounted for
// its session only, and a second start hands over its host path).
fs::path PersistedMountsFile() { return Device::Get().home() / "mounts.txt"; }
// Far more mounts than a person makes; what is larger is not a list of ours.
constexpr size_t kMaxPersistedMountsBytes = 1u << 20;

bool HasRootMount(const MountTable& table, std::u16string_view name) {
    return std::any_of(table.mounts.begin(), table.mounts.end(),
                       [&](const auto& m) { return m->components.size() == 1 && EqualNoCase(m->components[0], name); });
}

const fs::path& RootHost(const MountTable& table) {
    for (const auto& m : table.mounts) {
        if (m->components.empty()) return m->host;
    }
    return table.mounts.front()->host;
}

bool ValidName(std::u16string_view name, bool wildcards) {
    for (char16_t c : name) {
        if (c < 0x20) return false;
        switch (c) {
            case u'<':
            case u'>':
            case u':':
            case u'"':
            case u'|': return false;
            case u'*':
            case u'?':
                if (!wildcards) return false;
                break;
            default: break;
        }
    }
    return true;
}

// The entry of `folder` named like `name`: the exact spelling when it
// exists, else the first that differs only in case, else `name` itself.
std::string HostName(const fs::path& folder, const std::u16string& name) {
    std::string exact = WideToUtf8(name);
    struct stat st;
    if (lstat((folder / exact).c_str(), &st) == 0) return exact;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (EqualNoCase(Utf8ToWide(candidate), name)) return candidate;
    }
    return exact;
}

// A line of the persisted list is a name, a tab and a host folder: a host
// folder whose name holds a line break or a tab would write lines of its
// own choosing, so such a mount serves its session only.
bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// A persisted mount never takes the place of a folder of the device: the
// phone's own folders, and whatever the device's root holds by that name.
bool ShadowsDeviceFolder(const MountTable& table, const std::u16string& name) {
    if (IsPhoneFolder(name)) return true;
    struct stat st;
    const fs::path& root = RootHost(table);
    return lstat((root / HostName(root, name)).c_str(), &st) == 0;
}

// Adds the persisted mounts the table does not hold yet; true when any was added.
bool LoadPersistedMounts(MountTable& table) {
    std::istringstream in(host::ReadRegularFile(PersistedMountsFile(), kMaxPersistedMountsBytes).bytes);
    bool added = false;
    for (std::string line; std::getline(in, line);) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size()) continue;
        std::u16string name = Utf8ToWide(line.substr(0, tab));
        fs::path host = line.substr(tab + 1);
        if (HasRootMount(table, name) || !host.is_absolute() || !ValidName(name, false) ||
            HasControlCharacter(host.string()) || ShadowsDeviceFolder(table, name))
            continue;
        auto mount = std::make_unique<MountPoint>();
        mount->components = {name};
        mount->host = Canonical(host);
        mount->storageCard = !IsPhoneFolder(name);
        table.mounts.push_back(std::move(mount));
        added = true;
    }
    if (added) SortMounts(table);
    return added;
}

MountTable& Table() {
    MountTable* table = g_mounts.Get();
    if (table->mounts.empty()) {
        PrepareDeviceRoot();
        const Device& device = Device::Get();
        auto root = std::make_unique<MountPoint>();
        root->host = Canonical(device.home() / "device");
        table->mounts.push_back(std::move(root));
        for (const Mount& m : device.options().mounts) {
            auto mount = std::make_unique<MountPoint>();
            mount->components = SplitDevicePath(m.devicePath);
            if (mount->components.empty()) continue;
            mount->host = Canonical(m.hostPath);
            mount->storageCard = mount->components.size() == 1 && !IsPhoneFolder(mount->components[0]);
            table->mounts.push_back(std::move(mount));
        }
        SortMounts(*table);
        LoadPersistedMounts(*table);
    }
    return *table;
}

bool HasPrefix(const std::vector<std::u16string>& path, const std::vector<std::u16string>& prefix) {
    if (prefix.size() > path.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (!EqualNoCase(path[i], prefix[i])) return false;
    }
    return true;
}

}  // namespace

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (towlower16(a[i]) != towlower16(b[i])) return false;
    }
    return true;
}

std::u16string JoinDevicePath(const std::vector<std::u16string>& components) {
    if (components.empty()) return u"\\";
    std::u16string out;
    for (const std::u16string& c : components) {
        out += u'\\';
        out += c;
    }
    return out;
}

std::optional<Resolved> Resolve(std::u16string_view devicePath, DWORD* error, bool wildcardLast) {
    auto fail = [error](DWORD code) -> std::optional<Resolved> {
        if (error) *error = code;
        return std::nullopt;
    };
    if (!Device::Exists()) return fail(ERROR_PATH_NOT_FOUND);
    if (devicePath.size() >= MAX_PATH) return fail(ERROR_INVALID_NAME);
    std::vector<std::u16string> parts;
    for (std::u16string& part : SplitDevicePath(devicePath)) {
        if (part == u".") continue;
        if (part == u"..") return fail(ERROR_ACCESS_DENIED);
        parts.push_back(std::move(part));
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!ValidName(parts[i], wildcardLast && i + 1 == parts.size())) return fail(ERROR_INVALID_NAME);
    }
    MountTable& table = Table();
    const MountPoint* mount = nullptr;
    for (int attempt = 0; attempt < 2 && (!mount || mount->components.empty()); ++attempt) {
        // A root folder that another copy mounted since this one started.
        if (attempt == 1) {
            std::error_code ec;
            bool onRoot = parts.empty() || fs::exists(mount->host / HostName(mount->host, parts[0]), ec);
            if (onRoot || !LoadPersistedMounts(table)) break;
        }
        for (const auto& m : table.mounts) {
            if (HasPrefix(parts, m->components)) {
                mount = m.get();
                break;
            }
        }
    }
    Resolved out;
    out.mount = mount;
    out.isMountPoint = parts.size() == mount->components.size();
    out.components.assign(mount->components.begin(), mount->components.end());
    fs::path host = mount->host;
    for (size_t i = mount->components.size(); i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        std::string name = (wildcardLast && last) ? WideToUtf8(parts[i]) : HostName(host, parts[i]);
        host /= name;
        out.components.push_back(Utf8ToWide(name));
        // A link that leads nowhere cannot be checked against the mount, and
        // creating through it would write wherever it points.
        struct stat st;
        if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && stat(host.c_str(), &st) != 0) {
            return fail(ERROR_ACCESS_DENIED);
        }
    }
    if (!IsInside(Canonical(host), mount->host)) return fail(ERROR_ACCESS_DENIED);
    out.host = host;
    return out;
}

std::vector<const MountPoint*> ChildMounts(const std::vector<std::u16string>& folder) {
    std::vector<const MountPoint*> out;
    if (!Device::Exists()) return out;
    for (const auto& m : Table().mounts) {
        if (m->components.size() == folder.size() + 1 && HasPrefix(m->components, folder)) out.push_back(m.get());
    }
    return out;
}

void PrepareDeviceRoot() {
    if (!Device::Exists()) return;
    fs::path root = Device::Get().home() / "device";
    std::error_code ec;
    for (const char* folder : {"My Documents/My Pictures", "Windows", "Program Files/Tintora"}) {
        fs::create_directories(root / folder, ec);
    }
}

std::optional<fs::path> DeviceToHost(std::u16string_view devicePath) {
    DWORD error = 0;
    std::optional<Resolved> resolved = Resolve(devicePath, &error);
    if (!resolved) return std::nullopt;
    return resolved->host;
}

std::optional<fs::path> HandOverHostPath(std::u16string_view devicePath) {
    if (!Device::Exists()) return std::nullopt;
    DWORD error = 0;
    std::optional<Resolved> resolved = Resolve(devicePath, &error);
    if (!resolved || !resolved->mount->sessionOnly) return std::nullopt;
    return resolved->host;
}

std::optional<std::u16string> HostToDevice(const fs::path& hostPath) {
    if (!Device::Exists()) return std::nullopt;
    fs::path target = Canonical(hostPath);
    MountTable& table = Table();
    // The mount with the deepest host folder that holds the file, as long as
    // the device path made from it leads back to the same file.
    std::vector<const MountPoint*> candidates;
    for (const auto& m : table.mounts) {
        if (IsInside(target, m->host)) candidates.push_back(m.get());
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const MountPoint* a, const MountPoint* b) {
        return std::distance(a->host.begin(), a->host.end()) > std::distance(b->host.begin(), b->host.end());
    });
    for (const MountPoint* m : candidates) {
        std::vector<std::u16string> components = m->components;
        for (const fs::path& part : target.lexically_relative(m->host)) {
            if (part == ".") continue;
            components.push_back(Utf8ToWide(part.string()));
        }
        std::u16string device = JoinDevicePath(components);
        DWORD error = 0;
        std::optional<Resolved> back = Resolve(device, &error);
        if (back && Canonical(back->host) == target) return device;
    }
    // No mount reaches it: mount its folder as a new root folder, named
    // after the folder and kept apart from the root's other names.
    fs::path folder = target.parent_path();
    std::u16string base = Utf8ToWide(folder.filename().string());
    for (char16_t& c : base) {
        if (!ValidName(std::u16string_view(&c, 1), false)) c = u'_';
    }
    if (base.empty()) base = u"Host";
    std::vector<std::u16string> taken;
    std::error_code ec;
    for (fs::directory_iterator it(RootHost(table), ec), end; !ec && it != end; it.increment(ec)) {
        taken.push_back(Utf8ToWide(it->path().filename().string()));
    }
    for (const auto& m : table.mounts) {
        if (!m->components.empty()) taken.push_back(m->components[0]);
    }
    std::u16string name = base;
    for (int n = 2;
         std::any_of(taken.begin(), taken.end(), [&](const std::u16string& t) { return EqualNoCase(t, name); }); ++n) {
        name = base + u" " + Utf8ToWide(std::to_string(n));
    }
    auto mount = std::make_unique<MountPoint>();
    mount->components = {name};
    mount->host = folder;
    mount->storageCard = !IsPhoneFolder(name);
    mount->sessionOnly = true;
    table.mounts.push_back(std::move(mount));
    SortMounts(table);
    std::u16string device = u"\\" + name + u"\\" + Utf8ToWide(target.filename().string());
    DWORD error = 0;
    if (!ValidName(Utf8ToWide(target.filename().string()), false) || !Resolve(device, &error)) return std::nullopt;
    return device;
}

}  // namespace platform::files
