#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/internal/settings_text.h"

namespace {

// Whatever parses is within the registry's limits, so a program that reads
// it back never meets a deeper key or a longer name than it could create.
void CheckLimits(const platform::settings::Key& key, size_t depth) {
    if (depth > platform::settings::kMaxKeyDepth) std::abort();
    if (depth > 0 && key.name.size() > platform::settings::kMaxKeyNameLength) std::abort();
    for (const auto& value : key.values) {
        if (value.name.size() > platform::settings::kMaxValueNameLength) std::abort();
    }
    for (const auto& child : key.children) CheckLimits(child, depth + 1);
}

}  // namespace

// What parses must be within the limits, and format and parse back to the
// same text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto tree = platform::settings::Parse(text);
    if (!tree) return 0;
    for (const auto& root : tree->roots) CheckLimits(root, 0);
    std::string formatted = platform::settings::Format(*tree);
    auto again = platform::settings::Parse(formatted);
    if (!again || platform::settings::Format(*again) != formatted) std::abort();
    return 0;
}
