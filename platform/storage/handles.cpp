#include "storage/handles.h"

#include <unordered_map>

#include "core/per_device.h"

namespace platform::kernel {

namespace {

struct HandleTable {
    std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects;
    // Handles are multiples of four from a base no small integer or
    // predefined value reaches, and are not reused within a device.
    uintptr_t next = 0x10000;
};

PerDevice<HandleTable> g_table;

}  // namespace

HANDLE AddHandle(std::unique_ptr<Object> object) {
    HandleTable* table = g_table.Get();
    if (!table) return nullptr;
    uintptr_t id = table->next;
    table->next += 4;
    table->objects.emplace(id, std::move(object));
    return reinterpret_cast<HANDLE>(id);
}

Object* LookupHandle(HANDLE handle) {
    HandleTable* table = g_table.IfMade();
    if (!table) return nullptr;
    auto it = table->objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == table->objects.end() ? nullptr : it->second.get();
}

bool RemoveHandle(HANDLE handle) {
    HandleTable* table = g_table.IfMade();
    if (!table) return false;
    auto it = table->objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table->objects.end()) return false;
    std::unique_ptr<Object> object = std::move(it->second);
    table->objects.erase(it);
    return true;
}

}  // namespace platform::kernel
