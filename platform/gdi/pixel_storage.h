// The memory behind a bitmap's pixels. It arrives zeroed: large blocks come
// straight from the kernel, which hands out zeroed pages anyway, so a fresh
// picture is written once by whoever fills it instead of twice.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::gdi {

class PixelStorage {
public:
    PixelStorage() = default;
    ~PixelStorage();
    PixelStorage(PixelStorage&& other) noexcept;
    PixelStorage& operator=(PixelStorage&& other) noexcept;
    PixelStorage(const PixelStorage&) = delete;
    PixelStorage& operator=(const PixelStorage&) = delete;

    // size zeroed bytes; an empty storage when the memory cannot be had.
    static PixelStorage Zeroed(size_t size);

    uint8_t* get() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    PixelStorage(uint8_t* data, size_t mapped) : data_(data), mapped_(mapped) {}
    void Release();

    uint8_t* data_ = nullptr;
    size_t mapped_ = 0;  // bytes mapped from the kernel; 0 for memory from the allocator
};

}  // namespace platform::gdi
