/*
 * Hands out handles for registered resource modules and finds menus, strings, dialogs and other
 * resources through them. Lookups go through FindModule, which lets a null handle stand for the
 * first module registered and turns unknown handles away; those by id then share FindIn, which
 * scans the module's sets in order. Results point into the module's own tables, so the caller has
 * nothing to free.
 */
#include "platform/resource.h"

#include <deque>
#include <mutex>

#include "resources/module_table.h"

namespace platform {

namespace {

// Modules are the program's constant tables; they outlive every device, so
// the table of them is process-wide. A handle is the address of an entry.
struct ModuleEntry {
    const res::Module* module;
};

// Guards the deque. It is not recursive, so FindModule, which calls two functions that take it,
// must not hold it itself.
std::mutex g_modulesLock;
// A deque because push_back leaves existing elements where they are; in a vector, growth would
// move the entries and break the handles already given out.
std::deque<ModuleEntry>& Modules() {
    static std::deque<ModuleEntry> modules;
    return modules;
}

template <typename T, typename Member>
const T* FindIn(HINSTANCE instance, Member member, UINT id) {
    const res::Module* module = res::FindModule(instance);
    if (!module) return nullptr;
    for (const res::ResourceSet* set : module->sets) {
        if (!set) continue;
        for (const T& item : set->*member) {
            // The first match wins, so an id repeated in a later set is hidden by the earlier one.
            if (item.id == id) return &item;
        }
    }
    return nullptr;
}

}  // namespace

// Registering the same module again returns its first handle.
HINSTANCE RegisterModule(const res::Module& module) {
    std::lock_guard lock(g_modulesLock);
    for (ModuleEntry& entry : Modules()) {
        if (entry.module == &module) return reinterpret_cast<HINSTANCE>(&entry);
    }
    Modules().push_back({&module});
    return reinterpret_cast<HINSTANCE>(&Modules().back());
}

namespace modules {

HINSTANCE FirstModule() {
    std::lock_guard lock(g_modulesLock);
    if (Modules().empty()) return nullptr;
    return reinterpret_cast<HINSTANCE>(&Modules().front());
}

bool IsModule(HINSTANCE instance) {
    std::lock_guard lock(g_modulesLock);
    for (ModuleEntry& entry : Modules()) {
        // Compares addresses only, so a handle that never came from here is not dereferenced.
        if (reinterpret_cast<HINSTANCE>(&entry) == instance) return true;
    }
    return false;
}

}  // namespace modules

namespace res {

const Module* FindModule(HINSTANCE instance) {
    if (!instance) instance = modules::FirstModule();
    if (!instance || !modules::IsModule(instance)) return nullptr;
    return reinterpret_cast<ModuleEntry*>(instance)->module;
}

const Menu* FindMenu(HINSTANCE instance, UINT id) { return FindIn<Menu>(instance, &ResourceSet::menus, id); }

const SoftKeyBar* FindSoftKeyBar(HINSTANCE instance, UINT id) {
    return FindIn<SoftKeyBar>(instance, &ResourceSet::softKeyBars, id);
}

const DLGTEMPLATE* FindDialog(HINSTANCE instance, UINT id) {
    const Dialog* dialog = FindIn<Dialog>(instance, &ResourceSet::dialogs, id);
    return dialog ? dialog->dialog : nullptr;
}

const Icon* FindIcon(HINSTANCE instance, UINT id) { return FindIn<Icon>(instance, &ResourceSet::icons, id); }

const Version* FindVersion(HINSTANCE instance) {
    const Module* module = FindModule(instance);
    if (!module) return nullptr;
    for (const ResourceSet* set : module->sets) {
        if (set && set->version) return set->version;
    }
    return nullptr;
}

const String* FindString(HINSTANCE instance, UINT id) { return FindIn<String>(instance, &ResourceSet::strings, id); }

const Bitmap* FindBitmap(HINSTANCE instance, UINT id) { return FindIn<Bitmap>(instance, &ResourceSet::bitmaps, id); }

const Accelerators* FindAccelerators(HINSTANCE instance, UINT id) {
    return FindIn<Accelerators>(instance, &ResourceSet::accelerators, id);
}

}  // namespace res
}  // namespace platform
