/*
 * Serves a picture's bytes from an open stream or from a memory block, choosing by whether `file`
 * is null; only the memory side uses `offset`.
 */
#include "imagefile/picture_source.h"

#include <sys/stat.h>

#include <cstring>

CPictureSource::CPictureSource(FILE* file) : file(file), bytes(nullptr), size(0), offset(0) {}

CPictureSource::CPictureSource(const uint8_t* bytes, size_t size)
    : file(nullptr), bytes(bytes), size(size), offset(0) {}

size_t CPictureSource::Read(void* into, size_t count) {
    if (file != nullptr) {
        return fread(into, 1, count, file);
    }
    // Read never moves offset past size, so this cannot wrap: with size 10 and offset 8, a request
    // for 4 yields 2, the next 0.
    size_t left = size - offset;
    if (count > left) {
        count = left;
    }
    if (count > 0) {
        std::memcpy(into, bytes + offset, count);
    }
    offset += count;
    return count;
}

bool CPictureSource::Rewind() {
    if (file != nullptr) {
        return fseek(file, 0, SEEK_SET) == 0;
    }
    offset = 0;
    return true;
}

int64_t CPictureSource::Size() {
    if (file == nullptr) {
        return static_cast<int64_t>(size);
    }
    struct stat facts = {};
    if (fstat(fileno(file), &facts) != 0) {
        return -1;
    }
    return static_cast<int64_t>(facts.st_size);
}
