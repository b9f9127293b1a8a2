/*
 * Hands the raw input, NUL bytes included, to the script line parser; its result and error text
 * are ignored.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/internal/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    platform::script::ParseLine(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    return 0;
}
