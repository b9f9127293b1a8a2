/*
 * Answers the registry calls from a tree of keys held in memory, built from the settings file or
 * from starting text in the device options. Calls other than closing turn their handle into a tree
 * node through Open, then walk or edit from there. An edit marks the tree dirty, and the whole
 * tree is written back when the changed handle closes, at once for a predefined root, or when the
 * registry is destroyed. Facts of the device sit in the same tree but are left out when it is
 * turned back into text.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/per_device.h"
#include "platform/device.h"
#include "platform/kernel.h"
#include "platform/wstring.h"
#include "storage/settings_file.h"

namespace {

constexpr LONG kErrorKeyDeleted = 1018;

struct Entry {
    platform::settings::Value value;
    bool persist = true;  // facts of the device are seeded at start, not kept
};

// Held by shared pointer because an open handle may outlive the key's place in the tree; the
// deleted flag then makes Open refuse that handle.
struct Node {
    std::u16string name;
    std::vector<Entry> values;
    std::vector<std::shared_ptr<Node>> children;
    size_t depth = 0;  // below its root
    bool deleted = false;
    // Made only to hold a device fact: not kept in the file until a program
    // creates it itself (and then with the program's spelling).
    bool seeded = false;
};

struct OpenKey {
    std::shared_ptr<Node> node;
    bool changed = false;
};

// Creating and setting both search with this first, so they never add a sibling that differs from
// an existing one just in case: "Shell" finds "SHELL".
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (towlower16(a[i]) != towlower16(b[i])) return false;
    }
    return true;
}

std::shared_ptr<Node> FromText(const platform::settings::Key& key, size_t depth = 0) {
    auto node = std::make_shared<Node>();
    node->name = key.name;
    node->depth = depth;
    for (const auto& v : key.values) node->values.push_back({v, true});
    for (const auto& child : key.children) node->children.push_back(FromText(child, depth + 1));
    return node;
}

// Gives nullopt for a seeded key with nothing left to keep. A seeded key that a program opened and
// then put a value or subkey into is still written, since its contents need a parent in the file.
std::optional<platform::settings::Key> ToText(const Node& node) {
    platform::settings::Key key;
    key.name = node.name;
    for (const Entry& e : node.values) {
        if (e.persist) key.values.push_back(e.value);
    }
    for (const auto& child : node.children) {
        if (auto text = ToText(*child)) key.children.push_back(std::move(*text));
    }
    if (node.seeded && key.values.empty() && key.children.empty()) return std::nullopt;
    return key;
}

// Empty parts are dropped, so "\A\\B\" gives A and B; a null or empty path gives no parts, which
// callers take as the starting key itself.
std::vector<std::u16string> SplitKeyPath(LPCWSTR path) {
    std::vector<std::u16string> parts;
    std::u16string current;
    for (LPCWSTR p = path; p && *p; ++p) {
        if (*p == u'\\') {
            if (!current.empty()) parts.push_back(std::move(current));
            // A moved-from string has no guaranteed content, so it is cleared before the next part
            // is collected.
            current.clear();
        } else {
            current.push_back(*p);
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

std::shared_ptr<Node> FindChild(const Node& node, std::u16string_view name) {
    for (const auto& child : node.children) {
        if (SameName(child->name, name)) return child;
    }
    return nullptr;
}

// Goes through the whole subtree, because handles may be open on keys far below the one being
// deleted and they must fail too.
void MarkDeleted(Node& node) {
    node.deleted = true;
    for (auto& child : node.children) MarkDeleted(*child);
}

// The file lists the current user first; handles count from the classes root.
constexpr size_t kTreeOrder[3] = {1, 2, 0};

class Registry {
public:
    Registry() : file_(*platform::Device::Get().options().settingsFile) {
        const std::optional<std::string>& starting = platform::Device::Get().options().startingSettings;
        std::optional<platform::settings::Tree> stored =
            starting ? platform::settings::Parse(*starting) : platform::settings::LoadFile(file_);
        // Set just when the file was the source and could not be read. Starting text takes the
        // place of reading the file, so it never sets this.
        kept_ = !stored && !starting;
        platform::settings::Tree tree = stored ? std::move(*stored) : *platform::settings::Parse("");
        // The file's roots 0, 1 and 2 land in slots 1, 2 and 0. Current walks the same table,
        // which keeps the order the same on the way back.
        for (size_t i = 0; i < 3; ++i) roots_[kTreeOrder[i]] = FromText(tree.roots[i]);
        SeedDeviceFacts();
    }
    // Catches changes made through handles that were never closed, and retries a save that failed
    // earlier.
    ~Registry() {
        if (dirty_) Save();
    }

    // The node of a handle; predefined roots need no opening.
    OpenKey* Lookup(HKEY key) {
        auto value = reinterpret_cast<uintptr_t>(key);
        // The low bits of a predefined handle are its slot: 0x80000001 gives roots_[1]. Other
        // values are looked up among the opened handles. The returned pointer stays good while
        // more handles are added, but not after its own handle is closed.
        if (value >= 0x80000000u && value <= 0x80000002u) {
            rootKeys_[value - 0x80000000u].node = roots_[value - 0x80000000u];
            return &rootKeys_[value - 0x80000000u];
        }
        auto it = handles_.find(value);
        return it == handles_.end() ? nullptr : &it->second;
    }
    static bool IsRoot(HKEY key) {
        auto value = reinterpret_cast<uintptr_t>(key);
        return value >= 0x80000000u && value <= 0x80000002u;
    }

    // Opening a key twice gives two handles, such as 0x1000 and 0x1004, that share one node but
    // track their changes separately. Ids are not reused after closing.
    HKEY Add(std::shared_ptr<Node> node) {
        uintptr_t id = next_;
        next_ += 4;
        handles_[id] = {std::move(node), false};
        return reinterpret_cast<HKEY>(id);
    }

    bool Close(HKEY key) {
        auto it = handles_.find(reinterpret_cast<uintptr_t>(key));
        if (it == handles_.end()) return false;
        // Read before the erase, which destroys the entry. The dirty check below skips the write
        // if another save has stored the whole tree since.
        bool changed = it->second.changed;
        handles_.erase(it);
        if (changed && dirty_) Save();
        return true;
    }

    // A change through a handle is saved when that handle closes; the
    // predefined roots never close, so a change through one is saved now.
    void Changed(HKEY key, OpenKey& open) {
        dirty_ = true;
        open.changed = true;
        if (IsRoot(key)) Save();
    }

    platform::settings::Tree Current() const {
        platform::settings::Tree tree;
        // The roots come from FromText and are never marked seeded, so ToText always has a value
        // to give here.
        for (size_t index : kTreeOrder) tree.roots.push_back(*ToText(*roots_[index]));
        return tree;
    }

    void Save() {
        if (kept_) return;
        const platform::settings::Tree tree = Current();
        std::string error;
        if (platform::settings::SaveFile(file_, tree, &error)) {
            dirty_ = false;
        } else if (!saveFailureReported_) {
            saveFailureReported_ = true;
            std::fprintf(stderr, "tintora: cannot save the settings store %s (%s)\n", file_.c_str(), error.c_str());
        }
    }

private:
    // Runs after the roots are filled, since it walks down from the current user. Keys already in
    // the file are used as they are, and just the missing ones are made as seeded.
    void SeedDeviceFacts() {
        std::shared_ptr<Node> node = roots_[1];
        for (std::u16string_view name : {u"SOFTWARE", u"MICROSOFT", u"SHELL"}) {
            std::shared_ptr<Node> child = FindChild(*node, name);
            if (!child) {
                child = std::make_shared<Node>();
                child->name = std::u16string(name);
                child->seeded = true;
                child->depth = node->depth + 1;
                node->children.push_back(child);
            }
            node = child;
        }
        DWORD keyboard = platform::Device::Get().profile().hasKeyboard ? 1 : 0;
        // A stored value of this name gives way to the device's own, so the profile decides at
        // every start.
        std::erase_if(node->values, [](const Entry& e) { return SameName(e.value.name, u"HasKeyboard"); });
        Entry entry;
        entry.value.name = u"HasKeyboard";
        entry.value.type = REG_DWORD;
        entry.value.data.resize(4);
        std::memcpy(entry.value.data.data(), &keyboard, 4);
        entry.persist = false;
        node->values.push_back(std::move(entry));
    }

    std::filesystem::path file_;
    std::shared_ptr<Node> roots_[3];  // classes root, current user, local machine
    OpenKey rootKeys_[3];
    std::unordered_map<uintptr_t, OpenKey> handles_;
    // Starts far below the predefined handles at 0x80000000 and is never zero, so an opened key
    // cannot be taken for a null handle.
    uintptr_t next_ = 0x1000;
    bool dirty_ = false;
    bool saveFailureReported_ = false;
    bool kept_ = false;  // the file could not be read, so it is never written
};

platform::PerDevice<Registry> g_registry;

// Once this succeeds the registry exists, which is why callers use g_registry.Get() afterwards
// without a null check.
OpenKey* Open(HKEY key, LONG* error) {
    Registry* registry = g_registry.Get();
    OpenKey* open = registry ? registry->Lookup(key) : nullptr;
    if (!open) {
        *error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    if (open->node->deleted) {
        *error = kErrorKeyDeleted;
        return nullptr;
    }
    return open;
}

// A null name means the same as an empty one. The result points into the vector, so adding or
// erasing a value makes it stale.
Entry* FindValue(Node& node, LPCWSTR name) {
    std::u16string_view wanted = name ? std::u16string_view(name) : std::u16string_view();
    for (Entry& e : node.values) {
        if (SameName(e.value.name, wanted)) return &e;
    }
    return nullptr;
}

}  // namespace

namespace platform::settings {

// Reflects the tree in memory, including changes not yet saved, with the device's facts left out.
std::string StoreText() {
    Registry* registry = g_registry.Get();
    return registry ? Format(registry->Current()) : "";
}

}  // namespace platform::settings

// Every part of the path is checked before the first key is made, so a refused call leaves the
// tree as it was. An empty path gives a new handle to the parent's own key.
LONG RegCreateKeyExW(HKEY parent, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, SECURITY_ATTRIBUTES*, HKEY* result,
                     DWORD* disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    LONG error = ERROR_SUCCESS;
    OpenKey* open = Open(parent, &error);
    if (!open) return error;
    std::vector<std::u16string> parts = SplitKeyPath(subKey);
    // Within the limits the store is read back with.
    if (open->node->depth + parts.size() > platform::settings::kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
    for (const std::u16string& part : parts) {
        if (part.size() > platform::settings::kMaxKeyNameLength ||
            std::any_of(part.begin(), part.end(), [](char16_t c) { return c < 0x20; })) {
            return ERROR_INVALID_PARAMETER;
        }
    }
    std::shared_ptr<Node> node = open->node;
    bool created = false;
    for (const std::u16string& part : parts) {
        std::shared_ptr<Node> child = FindChild(*node, part);
        if (!child) {
            child = std::make_shared<Node>();
            child->name = part;
            child->depth = node->depth + 1;
            node->children.push_back(child);
            created = true;
        } else if (child->seeded) {
            child->seeded = false;
            child->name = part;
            created = true;
        }
        node = child;
    }
    Registry* registry = g_registry.Get();
    *result = registry->Add(node);
    // The change is noted on the new handle, not the parent, so the save comes when the caller
    // closes the key it just received.
    if (created) registry->Changed(*result, *registry->Lookup(*result));
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// Opening leaves a seeded key seeded: looking at a device fact does not bring its key into the
// file.
LONG RegOpenKeyExW(HKEY parent, LPCWSTR subKey, DWORD, REGSAM, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    LONG error = ERROR_SUCCESS;
    OpenKey* open = Open(parent, &error);
    if (!open) return error;
    std::shared_ptr<Node> node = open->node;
    for (const std::u16string& part : SplitKeyPath(subKey)) {
        node = FindChild(*node, part);
        if (!node) return ERROR_FILE_NOT_FOUND;
    }
    *result = g_registry.Get()->Add(node);
    return ERROR_SUCCESS;
}

// With no data buffer this reports just type and size. A buffer too small is left untouched: for a
// 4-byte value and a size of 2, size becomes 4 and ERROR_MORE_DATA is returned, with the type
// already filled in.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    LONG error = ERROR_SUCCESS;
    OpenKey* open = Open(key, &error);
    if (!open) return error;
    if (data && !size) return ERROR_INVALID_PARAMETER;
    Entry* entry = FindValue(*open->node, name);
    if (!entry) return ERROR_FILE_NOT_FOUND;
    const auto& value = entry->value;
    if (type) *type = value.type;
    DWORD needed = static_cast<DWORD>(value.data.size());
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data) std::memcpy(data, value.data.data(), needed);
    if (size) *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    LONG error = ERROR_SUCCESS;
    OpenKey* open = Open(key, &error);
    if (!open) return error;
    if ((!data && size > 0) || (name && std::u16string_view(name).size() > platform::settings::kMaxValueNameLength))
        return ERROR_INVALID_PARAMETER;
    Entry* entry = FindValue(*open->node, name);
    if (!entry) {
        open->node->values.push_back({});
        entry = &open->node->values.back();
        entry->value.name = name ? name : u"";
    }
    entry->value.type = type;
    entry->value.data.assign(data, data + size);
    // Overwriting a device fact makes it the program's own value, which is saved like the others.
    // An existing value keeps the spelling it was first given.
    entry->persist = true;
    g_registry.Get()->Changed(key, *open);
    return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
    LONG error = ERROR_SUCCESS;
    OpenKey* open = Open(key, &error);
    if (!open) return error;
    Entry* entry = FindValue(*open->node, name);
    if (!entry) return ERROR_FILE_NOT_FOUND;
    // The values are contiguous, so the distance from the first one is the index to erase.
    open->node->values.erase(open->node->values.begin() + (entry - open->node->values.data()));
    g_registry.Get()->Changed(key, *open);
    return ERROR_SUCCESS;
}

// As on the phone, the key goes with everything below it.
LONG RegDeleteKeyW(HKEY parent, LPCWSTR subKey) {
    LONG error = ERROR_SUCCESS;
    OpenKey* open = Open(parent, &error);
    if (!open) return error;
    std::vector<std::u16string> parts = SplitKeyPath(subKey);
    // An empty path would name the handle's own key, which cannot be deleted through itself.
    if (parts.empty()) return ERROR_INVALID_PARAMETER;
    std::shared_ptr<Node> holder = open->node;
    // Stops one part short: for "A\B\C" it walks to B, and C is then searched among B's children.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        holder = FindChild(*holder, parts[i]);
        if (!holder) return ERROR_FILE_NOT_FOUND;
    }
    auto& children = holder->children;
    auto it = std::find_if(children.begin(), children.end(),
                           [&](const auto& child) { return SameName(child->name, parts.back()); });
    if (it == children.end()) return ERROR_FILE_NOT_FOUND;
    // Must come before the erase, which invalidates the iterator and may free the node if no
    // handle holds it.
    MarkDeleted(**it);
    children.erase(it);
    g_registry.Get()->Changed(parent, *open);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    // Predefined roots have no entry in the handle table, so closing one succeeds and does
    // nothing.
    if (Registry::IsRoot(key)) return ERROR_SUCCESS;
    Registry* registry = g_registry.IfMade();
    if (!registry || !registry->Close(key)) return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}
