/*
 * Stands in for the system's library loader with a table of named libraries whose functions are
 * registered by other code. A library's handle is the address of its table entry, so loading is a
 * search by name and fetching a function is a search inside that entry. Program modules come from
 * the separate module table, which the file name and module handle calls consult. One lock guards
 * the library table.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/internal/libraries.h"
#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/wstring.h"
#include "resources/module_table.h"

namespace {

constexpr DWORD kErrorModNotFound = 126;
constexpr DWORD kErrorProcNotFound = 127;

// Registration and lookup must both pass names through this, since the tables compare them
// exactly.
std::u16string Lower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = towlower16(c);
    return out;
}

struct Function {
    FARPROC function;
    // Empty when the function exists on every device. It is called with the table's lock held, so
    // it must not call back into functions here that take that lock.
    std::function<bool(const platform::DeviceProfile&)> available;
};

// Held by unique_ptr so that its address, which programs keep as a handle, does not move when the
// list grows.
struct Library {
    std::u16string name;
    std::map<std::u16string, Function> functions;  // by lower-case name
};

// Not recursive. FindLibrary and LibraryOf do not take it themselves; their callers must already
// hold it.
std::mutex g_librariesLock;

// Built on the first call, so functions can be registered during static initialisation whatever
// the order. Both system libraries can be found even before they have functions.
std::vector<std::unique_ptr<Library>>& Libraries() {
    static std::vector<std::unique_ptr<Library>> libraries = [] {
        std::vector<std::unique_ptr<Library>> list;
        for (const char16_t* name : {u"coredll.dll", u"aygshell.dll"}) {
            auto library = std::make_unique<Library>();
            library->name = name;
            list.push_back(std::move(library));
        }
        return list;
    }();
    return libraries;
}

// "coredll", "COREDLL.DLL" and "\Windows\coredll.dll" name the same library.
Library* FindLibrary(std::u16string_view name) {
    size_t cut = name.find_last_of(u"\\/");
    if (cut != std::u16string_view::npos) name = name.substr(cut + 1);
    std::u16string wanted = Lower(name);
    // Just a name without a dot gets the ending: "coredll" becomes "coredll.dll", while
    // "coredll.dll" stays as it is.
    if (wanted.find(u'.') == std::u16string::npos) wanted += u".dll";
    for (auto& library : Libraries()) {
        if (library->name == wanted) return library.get();
    }
    return nullptr;
}

// Compares addresses without following the handle, so a stale or made-up one simply gives null.
Library* LibraryOf(HMODULE module) {
    for (auto& library : Libraries()) {
        if (reinterpret_cast<HMODULE>(library.get()) == module) return library.get();
    }
    return nullptr;
}

}  // namespace

namespace platform::libraries {

void RegisterLibraryFunction(std::u16string_view library, std::u16string_view name, FARPROC function,
                             std::function<bool(const DeviceProfile&)> available) {
    std::lock_guard lock(g_librariesLock);
    Library* target = FindLibrary(library);
    if (!target) {
        auto added = std::make_unique<Library>();
        added->name = Lower(library);
        target = added.get();
        Libraries().push_back(std::move(added));
    }
    // Registering the same name again, in whatever case, replaces both the function and its
    // condition.
    target->functions[Lower(name)] = {function, std::move(available)};
}

}  // namespace platform::libraries

DWORD GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD max) {
    const platform::res::Module* found = platform::res::FindModule(module);
    if (!found || !found->fileName || !out || max == 0) {
        SetLastError(found ? ERROR_INVALID_PARAMETER : kErrorModNotFound);
        return 0;
    }
    DWORD length = static_cast<DWORD>(lstrlenW(found->fileName));
    // A length equal to max is already too long, as the terminator needs a place. With max 5, four
    // characters and a zero are written and 5 is returned.
    if (length >= max) {
        std::memcpy(out, found->fileName, (max - 1) * sizeof(WCHAR));
        out[max - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return max;
    }
    std::memcpy(out, found->fileName, (length + 1) * sizeof(WCHAR));
    return length;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
    if (!name) return platform::modules::FirstModule();
    {
        // The inner block releases the lock before the module table is consulted. Libraries are
        // searched first, so they win over a program module of the same name.
        std::lock_guard lock(g_librariesLock);
        if (Library* library = FindLibrary(name)) return reinterpret_cast<HMODULE>(library);
    }
    // A registered module by its file name, with or without the folder.
    std::u16string_view wanted(name);
    HMODULE first = platform::modules::FirstModule();
    if (first) {
        const platform::res::Module* module = platform::res::FindModule(first);
        std::u16string_view file = module->fileName ? module->fileName : u"";
        size_t cut = file.find_last_of(u'\\');
        std::u16string_view base = cut == std::u16string_view::npos ? file : file.substr(cut + 1);
        if (lstrcmpiW(std::u16string(wanted).c_str(), std::u16string(file).c_str()) == 0 ||
            lstrcmpiW(std::u16string(wanted).c_str(), std::u16string(base).c_str()) == 0) {
            return first;
        }
    }
    SetLastError(kErrorModNotFound);
    return nullptr;
}

// Finds just libraries already in the table. There is no reference count: repeated loads give the
// same handle, and FreeLibrary removes nothing.
HMODULE LoadLibraryW(LPCWSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(g_librariesLock);
    if (Library* library = FindLibrary(name)) return reinterpret_cast<HMODULE>(library);
    SetLastError(kErrorModNotFound);
    return nullptr;
}

// The system libraries stay loaded for the life of the process.
BOOL FreeLibrary(HMODULE module) {
    std::lock_guard lock(g_librariesLock);
    if (LibraryOf(module)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

FARPROC GetProcAddressW(HMODULE module, LPCWSTR name) {
    // Functions are kept by name alone, so a request by ordinal is refused before the value could
    // be read as a string.
    if (!name || IS_INTRESOURCE(name)) {
        SetLastError(kErrorProcNotFound);
        return nullptr;
    }
    std::lock_guard lock(g_librariesLock);
    Library* library = LibraryOf(module);
    if (!library) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto it = library->functions.find(Lower(name));
    // A function the device lacks looks the same to the caller as one never registered, so a
    // program can probe for it. With no device, a function that has a condition counts as absent.
    if (it == library->functions.end() ||
        (it->second.available &&
         (!platform::Device::Exists() || !it->second.available(platform::Device::Get().profile())))) {
        SetLastError(kErrorProcNotFound);
        return nullptr;
    }
    return it->second.function;
}
