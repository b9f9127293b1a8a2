#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/internal/settings_text.h"

// What parses must format and parse back to the same text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto tree = platform::settings::Parse(text);
    if (!tree) return 0;
    std::string formatted = platform::settings::Format(*tree);
    auto again = platform::settings::Parse(formatted);
    if (!again || platform::settings::Format(*again) != formatted) std::abort();
    return 0;
}
