// Bytes that grow in fixed steps of 116160: the rows of a picture on their
// way into or out of the JPEG library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CByteBuffer {
public:
    CByteBuffer();
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    // One more step of capacity. 1, or 0 with nothing changed.
    int Grow();
    // Makes room for total bytes in one growth, to the next whole step, so a
    // buffer whose size is known up front is never copied again. 1 or 0.
    int Reserve(int64_t total);
    int AppendByte(uint8_t value);
    // 1, or 0 with nothing appended (growths made so far stay).
    int Append(const void* source, int count);
    // Frees the bytes; the buffer then holds nothing.
    void Release();

    int capacity;
    int growBy;
    int length;
    // At first a zero-length allocation, after Release none.
    std::unique_ptr<uint8_t[]> data;
};
