/*
 * Answers version queries for the program's own module out of its resource table. The size and
 * copy calls both look the version up by path and build the same self-contained block, so the size
 * reported by the first is what the second requires. VerQueryValueW then works on the caller's
 * copy alone: it checks the magic and returns pointers into that copy, without going back to the
 * resources.
 */
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/wstring.h"
#include "resources/module_table.h"

namespace {

// The block handed to the caller holds no pointers (the caller copies it):
// a header, the fixed part, the translation words, then a table of string
// offsets and the strings themselves.
constexpr uint32_t kMagic = 0x31425654;  // "TVB1"

// VerQueryValueW hands out a pointer to language as a pair of words, so codePage must stay right
// behind it. The count is the number of StringOffsets entries that follow the header.
struct BlockHeader {
    uint32_t magic;
    uint32_t size;
    VS_FIXEDFILEINFO fixed;
    WORD language;
    WORD codePage;
    uint32_t count;
};

// Byte offsets from the start of the block, which stay right wherever the block is copied.
struct StringOffsets {
    uint32_t name;
    uint32_t value;
};

// Only the first module's file name is matched, whole and ignoring case; any other path gives
// null.
const platform::res::Version* VersionOf(LPCWSTR path) {
    if (!path) return nullptr;
    HMODULE module = platform::modules::FirstModule();
    const platform::res::Module* found = module ? platform::res::FindModule(module) : nullptr;
    if (!found || !found->fileName || lstrcmpiW(found->fileName, path) != 0) return nullptr;
    return platform::res::FindVersion(module);
}

std::vector<uint8_t> BuildBlock(const platform::res::Version& version) {
    std::vector<uint8_t> block(sizeof(BlockHeader) + version.strings.size() * sizeof(StringOffsets));
    std::vector<StringOffsets> offsets;
    // Returns an offset, not a pointer, because a later resize may move the block. Null text is
    // copied from the empty literal.
    auto append = [&](LPCWSTR text) {
        uint32_t at = static_cast<uint32_t>(block.size());
        size_t bytes = (static_cast<size_t>(lstrlenW(text)) + 1) * sizeof(WCHAR);
        block.resize(block.size() + bytes);
        std::memcpy(block.data() + at, text ? text : u"", bytes);
        return at;
    };
    for (const platform::res::VersionString& s : version.strings) {
        uint32_t name = append(s.name);
        uint32_t value = append(s.value);
        offsets.push_back({name, value});
    }
    // Rounds the total up to a multiple of four: 70 becomes 73 & ~3 = 72. The header is filled in
    // afterwards because it records this final size.
    block.resize((block.size() + 3) & ~size_t{3});
    BlockHeader header = {kMagic,           static_cast<uint32_t>(block.size()),  version.fixed, version.language,
                          version.codePage, static_cast<uint32_t>(offsets.size())};
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, offsets.data(), offsets.size() * sizeof(StringOffsets));
    return block;
}

// Takes exactly four digits, so the result fits a WORD: "04b0" goes 0, 4, 0x4b, 0x4b0. After a
// failure out may hold a partial value.
bool HexWord(std::u16string_view text, WORD& out) {
    if (text.size() != 4) return false;
    out = 0;
    for (char16_t c : text) {
        int d = (c >= u'0' && c <= u'9')   ? c - u'0'
                : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                           : -1;
        if (d < 0) return false;
        out = static_cast<WORD>(out * 16 + d);
    }
    return true;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR path, DWORD* handle) {
    if (handle) *handle = 0;
    const platform::res::Version* version = VersionOf(path);
    if (!version) {
        SetLastError(path && platform::modules::FirstModule() ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // Builds the whole block just to measure it, so the size cannot drift from the layout.
    return static_cast<DWORD>(BuildBlock(*version).size());
}

BOOL GetFileVersionInfoW(LPCWSTR path, DWORD, DWORD size, void* data) {
    const platform::res::Version* version = VersionOf(path);
    if (!version || !data) {
        SetLastError(version ? ERROR_INVALID_PARAMETER : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    std::vector<uint8_t> block = BuildBlock(*version);
    // A short buffer is refused before anything is written to it.
    if (size < block.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

// The pointers returned lie inside block and last only as long as the caller keeps it. Lengths are
// bytes for the fixed part and the translation, characters for strings.
BOOL VerQueryValueW(const void* block, LPCWSTR subBlock, void** value, UINT* length) {
    if (length) *length = 0;
    if (!block || !subBlock || !value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Copied out, so the caller's buffer need not be aligned for the header.
    BlockHeader header;
    std::memcpy(&header, block, sizeof header);
    if (header.magic != kMagic) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* bytes = static_cast<const uint8_t*>(block);
    std::u16string_view query(subBlock);
    if (query == u"\\") {
        *value = const_cast<uint8_t*>(bytes + offsetof(BlockHeader, fixed));
        if (length) *length = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    std::u16string lower(query);
    CharLowerW(lower.data());
    if (lower == u"\\varfileinfo\\translation") {
        *value = const_cast<uint8_t*>(bytes + offsetof(BlockHeader, language));
        if (length) *length = 2 * sizeof(WORD);
        return TRUE;
    }
    constexpr std::u16string_view kStrings = u"\\stringfileinfo\\";
    WORD language = 0;
    WORD codePage = 0;
    // After the 16-character prefix come four digits of language, four of code page, a backslash
    // at index 24 and a name of at least one character. "\StringFileInfo\040904b0\ProductName"
    // asks for language 0x0409 and code page 0x04b0, and both must equal the header's.
    if (lower.starts_with(kStrings) && lower.size() > kStrings.size() + 9 && lower[kStrings.size() + 8] == u'\\' &&
        HexWord(std::u16string_view(lower).substr(kStrings.size(), 4), language) &&
        HexWord(std::u16string_view(lower).substr(kStrings.size() + 4, 4), codePage) && language == header.language &&
        codePage == header.codePage) {
        std::u16string_view name = query.substr(kStrings.size() + 9);
        for (uint32_t i = 0; i < header.count; ++i) {
            StringOffsets offsets;
            std::memcpy(&offsets, bytes + sizeof header + i * sizeof offsets, sizeof offsets);
            auto* stored = reinterpret_cast<LPCWSTR>(bytes + offsets.name);
            if (lstrcmpiW(stored, std::u16string(name).c_str()) != 0) continue;
            auto* text = reinterpret_cast<LPCWSTR>(bytes + offsets.value);
            *value = const_cast<WCHAR*>(text);
            // Counts the terminator, so an empty value has length 1.
            if (length) *length = static_cast<UINT>(lstrlenW(text) + 1);
            return TRUE;
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return FALSE;
}
