// Fixed local memory blocks. Each block carries its size just before the
// address handed out, so LocalSize needs no table; the header keeps the
// block aligned as malloc's own blocks are.
#include <cstdlib>
#include <cstring>

#include "platform/kernel.h"

namespace {

constexpr size_t kHeaderSize = alignof(std::max_align_t);

unsigned char* Start(HLOCAL block) { return static_cast<unsigned char*>(block) - kHeaderSize; }

}  // namespace

HLOCAL LocalAlloc(UINT flags, size_t bytes) {
    if (bytes > SIZE_MAX - kHeaderSize) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* start = (flags & LMEM_ZEROINIT) ? std::calloc(1, kHeaderSize + bytes) : std::malloc(kHeaderSize + bytes);
    if (!start) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::memcpy(start, &bytes, sizeof bytes);
    return static_cast<unsigned char*>(start) + kHeaderSize;
}

HLOCAL LocalFree(HLOCAL block) {
    if (block) std::free(Start(block));
    return nullptr;
}

size_t LocalSize(HLOCAL block) {
    if (!block) return 0;
    size_t bytes = 0;
    std::memcpy(&bytes, Start(block), sizeof bytes);
    return bytes;
}
