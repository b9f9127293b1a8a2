#include "gdi/pixel_storage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace platform::gdi {

namespace {

// Blocks from this size on are mapped on their own, aligned to the huge page
// size and marked for huge pages: a 36 MB picture then faults in 18 times
// instead of 9000. Smaller ones (icons, windows, the screen) share the heap.
constexpr size_t kHugePage = size_t(2) << 20;

size_t RoundUp(size_t value, size_t step) { return (value + step - 1) / step * step; }

}  // namespace

PixelStorage PixelStorage::Zeroed(size_t size) {
#if defined(__EMSCRIPTEN__)
    // A browser has no huge pages, and its mappings cannot be unmapped in part.
    constexpr bool kMapLarge = false;
#else
    constexpr bool kMapLarge = true;
#endif
    if (!kMapLarge || size < kHugePage) {
        // calloc: the heap's own zeroing, skipped for memory fresh from the kernel.
        return PixelStorage(static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)), 0);
    }
    // The start is aligned to a huge page; the end is not rounded up to one,
    // so the last part of the storage takes small pages and no memory
    // beyond the picture is ever touched.
    const size_t length = RoundUp(size, static_cast<size_t>(sysconf(_SC_PAGESIZE)));
    // One huge page more than needed, so that an aligned start lies inside.
    const size_t reserved = length + kHugePage;
    void* area = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return PixelStorage();
    auto* base = static_cast<uint8_t*>(area);
    auto* aligned = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(base), kHugePage));
    if (aligned > base) munmap(base, static_cast<size_t>(aligned - base));
    const size_t tail = static_cast<size_t>(base + reserved - (aligned + length));
    if (tail > 0) munmap(aligned + length, tail);
    // Advice only: where the kernel has no huge pages the storage works as it is.
    madvise(aligned, length, MADV_HUGEPAGE);
    return PixelStorage(aligned, length);
}

PixelStorage::~PixelStorage() { Release(); }

PixelStorage::PixelStorage(PixelStorage&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), mapped_(std::exchange(other.mapped_, 0)) {}

PixelStorage& PixelStorage::operator=(PixelStorage&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void PixelStorage::Release() {
    if (mapped_ > 0) {
        munmap(data_, mapped_);
    } else {
        std::free(data_);
    }
    data_ = nullptr;
    mapped_ = 0;
}

}  // namespace platform::gdi
