// Where a reader takes a picture file's bytes from: a file stream, or bytes
// held by the caller (a picture from the clipboard), so that every reader
// reads both alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class CPictureSource {
public:
    // Reads the open stream from where it stands; the caller closes it.
    explicit CPictureSource(FILE* file);
    // Reads the bytes, which must outlive the source.
    CPictureSource(const uint8_t* bytes, size_t size);

    // Up to count bytes into the buffer; the number read, 0 at the end.
    size_t Read(void* into, size_t count);
    // Back to the first byte. false when the stream cannot go back.
    bool Rewind();
    // The number of bytes from the first to the end, or -1 when unknown.
    int64_t Size();

    FILE* file;
    const uint8_t* bytes;
    size_t size;
    size_t offset;
};
