// The kernel's handle table: files, searches and processes behind HANDLE.
#pragma once

#include <memory>

#include "platform/wintypes.h"

namespace platform::kernel {

struct Object {
    virtual ~Object() = default;
};

HANDLE AddHandle(std::unique_ptr<Object> object);  // NULL without a device
Object* LookupHandle(HANDLE handle);
template <typename T>
T* Lookup(HANDLE handle) {
    return dynamic_cast<T*>(LookupHandle(handle));
}
// Closes the object behind the handle; false when there is none.
bool RemoveHandle(HANDLE handle);

}  // namespace platform::kernel
