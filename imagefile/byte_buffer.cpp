/*
 * Keeps length at or below capacity, with both append methods reserving room before they write.
 * Growing copies the held bytes to a new block and replaces the old one only once that allocation
 * has succeeded, so pointers into data do not survive growth.
 */
#include "imagefile/byte_buffer.h"

#include <climits>
#include <cstring>
#include <new>
#include <utility>

namespace {
constexpr int kGrowthStep = 116160;
}

CByteBuffer::CByteBuffer() : capacity(0), growBy(kGrowthStep), length(0), data(new (std::nothrow) uint8_t[0]) {}

int CByteBuffer::Grow() { return Reserve(static_cast<int64_t>(capacity) + 1); }

int CByteBuffer::Reserve(int64_t total) {
    if (total <= capacity) {
        return 1;
    }
    // Rounds up to whole steps: 116161 bytes give 232320 / 116160 = 2 steps.
    int64_t steps = (total + growBy - 1) / growBy;
    int64_t size = steps * growBy;
    // Capacity is an int, so a larger size is refused before allocating.
    if (size > INT_MAX) {
        return 0;
    }
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[size]);
    if (grown == nullptr) {
        return 0;
    }
    if (length > 0) {
        std::memcpy(grown.get(), data.get(), length);
    }
    data = std::move(grown);
    capacity = static_cast<int>(size);
    return 1;
}

int CByteBuffer::AppendByte(uint8_t value) {
    if (length >= capacity && Grow() == 0) {
        return 0;
    }
    data[length++] = value;
    return 1;
}

int CByteBuffer::Append(const void* source, int count) {
    if (count < 0) {
        return 0;
    }
    // One growth to the whole steps needed, where growing a step at a time
    // would copy the bytes held again for every step.
    if (Reserve(static_cast<int64_t>(length) + count) == 0) {
        return 0;
    }
    if (count > 0) {
        std::memcpy(data.get() + length, source, count);
    }
    length += count;
    return 1;
}

// Zero capacity makes the next append allocate afresh.
void CByteBuffer::Release() {
    data.reset();
    capacity = 0;
    length = 0;
}
