/*
 * Turns a settings tree into text and back. Format writes a bracketed line with a key's full path,
 * then one name=value line for each of its values; Parse goes through the lines, remembers the
 * current key and hands names and values to a TreeBuilder, which merges names that differ only in
 * case. The writer takes text or dword where that gives back the same type and bytes, and hex
 * otherwise; ParseValue undoes each form. Escapes must stay in step on both sides, since a raw
 * line break would split a line in two. Parse gives no partial tree: the first bad line ends it.
 */
#include "platform/internal/settings_text.h"

#include <cstdio>
#include <unordered_map>

#include "platform/device.h"
#include "platform/kernel.h"
#include "platform/wstring.h"

namespace platform::settings {

namespace {

constexpr std::string_view kHeader = "; Tintora settings store\n";
// The order matters: a root's place here is also its node's index in TreeBuilder and its place in
// the finished tree. Parse compares these names exactly, case included.
constexpr std::string_view kRoots[] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT"};

void AppendHexByte(std::string& out, uint8_t b) {
    const char* digits = "0123456789abcdef";
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
}

// Key names: '%' and control characters as %XX of their UTF-8 bytes.
std::string EncodeKeyName(std::u16string_view name) {
    std::string out;
    for (char c : WideToUtf8(name)) {
        unsigned char u = static_cast<unsigned char>(c);
        // A raw '%' would be taken for an escape by DecodeKeyName. ']' is escaped as well, so
        // "a]b" becomes "a%5db". The unsigned copy keeps UTF-8 bytes from 0x80 up, negative where
        // char is signed, from counting as control characters.
        if (u < 0x20 || u == '%' || u == 0x7F || u == ']') {
            out.push_back('%');
            AppendHexByte(out, u);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Shortest forms only, no surrogates, nothing beyond U+10FFFF.
bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx
        // 4. A stray continuation byte gets 0, and a sequence cut off by the end is refused before
        // its bytes are read.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        uint32_t cp = len == 1 ? c : (c & (0x7F >> len));
        for (size_t k = 1; k < len; ++k) {
            unsigned char next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // kSmallest is indexed by length and catches overlong forms: C0 80 decodes to 0, below the
        // 0x80 that two bytes must reach.
        if (cp < kSmallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
        i += len;
    }
    return true;
}

// Undoes EncodeKeyName. The bytes are checked as UTF-8 only when complete, since one character may
// be spread over several %XX escapes. An empty name is refused, so a doubled or trailing backslash
// in a key line makes Parse fail.
std::optional<std::u16string> DecodeKeyName(std::string_view text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = HexDigit(text[i + 1]);
            int lo = HexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            bytes.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            bytes.push_back(text[i]);
        }
    }
    if (bytes.empty() || !ValidUtf8(bytes)) return std::nullopt;
    return Utf8ToWide(bytes);
}

// True when each high surrogate is followed at once by a low one and no low one stands alone.
// AsText needs this because an unpaired surrogate has no valid UTF-8 form and could not come back
// from a quoted text; such a value is written as hex.
bool WellFormedUtf16(std::u16string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] >= 0xE000) return false;
            ++i;
        } else if (c >= 0xDC00 && c < 0xE000) {
            return false;
        }
    }
    return true;
}

std::string QuoteText(std::u16string_view text) {
    std::string out = "\"";
    for (char c : WideToUtf8(text)) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    out += "\\x";
                    AppendHexByte(out, u);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
    return out;
}

// Reads a quoted text at `pos`; leaves `pos` after the closing quote.
std::optional<std::u16string> ReadQuoted(std::string_view line, size_t& pos) {
    if (pos >= line.size() || line[pos] != '"') return std::nullopt;
    std::string bytes;
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            // Checked on the assembled bytes because each \x escape stands for one byte, not one
            // character: \xc3\xa9 is valid only as a pair.
            if (!ValidUtf8(bytes)) return std::nullopt;
            return Utf8ToWide(bytes);
        }
        if (c != '\\') {
            bytes.push_back(c);
            continue;
        }
        if (++pos >= line.size()) return std::nullopt;
        switch (line[pos]) {
            case '\\': bytes.push_back('\\'); break;
            case '"': bytes.push_back('"'); break;
            case 'n': bytes.push_back('\n'); break;
            case 'r': bytes.push_back('\r'); break;
            case 't': bytes.push_back('\t'); break;
            case 'x': {
                if (pos + 2 >= line.size()) return std::nullopt;
                int hi = HexDigit(line[pos + 1]);
                int lo = HexDigit(line[pos + 2]);
                if (hi < 0 || lo < 0) return std::nullopt;
                bytes.push_back(static_cast<char>(hi * 16 + lo));
                pos += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    return std::nullopt;
}

// A REG_SZ is written as text when it reads back to the same bytes: whole
// UTF-16 units, one terminator at the end, no other NUL.
std::optional<std::u16string> AsText(const Value& value) {
    if (value.type != REG_SZ || value.data.size() < 2 || value.data.size() % 2 != 0) return std::nullopt;
    std::u16string text(value.data.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(value.data[2 * i] | (value.data[2 * i + 1] << 8));
    }
    if (text.back() != 0) return std::nullopt;
    text.pop_back();
    if (text.find(u'\0') != std::u16string::npos || !WellFormedUtf16(text)) return std::nullopt;
    return text;
}

// `path` grows by each child's name and is cut back after it, so a deep
// tree costs one path's length, not one for every level.
void FormatKey(std::string& out, std::string& path, const Key& key) {
    // A key with children but no values gets no line of its own, as Parse creates it from the
    // child's path. One with neither needs its line, or it would vanish on the next read.
    if (!key.values.empty() || key.children.empty()) {
        out += "\n[" + path + "]\n";
        for (const Value& v : key.values) {
            out += v.name.empty() ? std::string("@") : QuoteText(v.name);
            out += '=';
            // The dword form holds exactly four bytes, so a REG_DWORD of another length goes out
            // as hex(4): with its bytes. The first byte is the lowest: 1F 00 00 00 gives
            // dword:0000001f.
            if (v.type == REG_DWORD && v.data.size() == 4) {
                char buffer[16];
                uint32_t d =
                    v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (static_cast<uint32_t>(v.data[3]) << 24);
                std::snprintf(buffer, sizeof buffer, "dword:%08x", d);
                out += buffer;
            } else if (auto text = AsText(v)) {
                out += QuoteText(*text);
            } else {
                if (v.type == REG_BINARY) {
                    out += "hex:";
                } else {
                    char buffer[24];
                    std::snprintf(buffer, sizeof buffer, "hex(%x):", static_cast<unsigned>(v.type));
                    out += buffer;
                }
                for (size_t i = 0; i < v.data.size(); ++i) {
                    if (i) out.push_back(',');
                    AppendHexByte(out, v.data[i]);
                }
            }
            out += '\n';
        }
    }
    for (const Key& child : key.children) {
        size_t length = path.size();
        path += "\\" + EncodeKeyName(child.name);
        FormatKey(out, path, child);
        path.resize(length);
    }
}

std::optional<Value> ParseValue(std::string_view line) {
    Value value;
    size_t pos = 0;
    if (line.starts_with("@")) {
        pos = 1;
    } else {
        auto name = ReadQuoted(line, pos);
        if (!name) return std::nullopt;
        value.name = *name;
    }
    if (pos >= line.size() || line[pos] != '=') return std::nullopt;
    std::string_view rest = line.substr(pos + 1);
    if (rest.starts_with("\"")) {
        size_t p = 0;
        auto text = ReadQuoted(rest, p);
        if (!text || p != rest.size()) return std::nullopt;
        value.type = REG_SZ;
        for (char16_t c : *text) {
            value.data.push_back(static_cast<uint8_t>(c & 0xFF));
            value.data.push_back(static_cast<uint8_t>(c >> 8));
        }
        // Puts back the terminator that AsText took off, so an empty text gives two zero bytes.
        value.data.push_back(0);
        value.data.push_back(0);
        return value;
    }
    if (rest.starts_with("dword:")) {
        std::string_view digits = rest.substr(6);
        // At most eight digits, so d cannot overflow. Fewer are read as if padded with zeros:
        // dword:1f gives the bytes 1F 00 00 00.
        if (digits.empty() || digits.size() > 8) return std::nullopt;
        uint32_t d = 0;
        for (char c : digits) {
            int h = HexDigit(c);
            if (h < 0) return std::nullopt;
            d = d * 16 + static_cast<uint32_t>(h);
        }
        value.type = REG_DWORD;
        value.data = {static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8), static_cast<uint8_t>(d >> 16),
                      static_cast<uint8_t>(d >> 24)};
        return value;
    }
    std::string_view bytes;
    if (rest.starts_with("hex:")) {
        value.type = REG_BINARY;
        bytes = rest.substr(4);
    } else if (rest.starts_with("hex(")) {
        size_t close = rest.find("):");
        // The digits start at 4, so close == 4 means none and 12 means eight, the most a 32-bit
        // type needs. In "hex(7):" close is 5 and the bytes start at 7.
        if (close == std::string_view::npos || close == 4 || close > 12) return std::nullopt;
        uint64_t type = 0;
        for (char c : rest.substr(4, close - 4)) {
            int h = HexDigit(c);
            if (h < 0) return std::nullopt;
            type = type * 16 + static_cast<uint64_t>(h);
        }
        if (type > 0xFFFFFFFFu) return std::nullopt;
        value.type = static_cast<DWORD>(type);
        bytes = rest.substr(close + 2);
    } else {
        return std::nullopt;
    }
    // Takes pairs split by single commas. "01,ff" gives two bytes, "01," and "01ff" fail, and no
    // pairs at all give a value with empty data.
    for (size_t i = 0; i < bytes.size();) {
        if (i + 2 > bytes.size()) return std::nullopt;
        int hi = HexDigit(bytes[i]);
        int lo = HexDigit(bytes[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        value.data.push_back(static_cast<uint8_t>(hi * 16 + lo));
        i += 2;
        if (i < bytes.size()) {
            if (bytes[i] != ',' || i + 1 == bytes.size()) return std::nullopt;
            ++i;
        }
    }
    return value;
}

// Builds the tree as its lines come, in time linear in the text: keys live
// in one list (their places in it never move), and each key finds its
// children and values by their folded names.
class TreeBuilder {
public:
    TreeBuilder() {
        for (std::string_view root : kRoots) nodes_.push_back({{Utf8ToWide(root), {}, {}}, {}, {}, {}});
    }

    std::optional<size_t> Root(std::string_view name) const {
        for (size_t i = 0; i < std::size(kRoots); ++i) {
            if (kRoots[i] == name) return i;
        }
        return std::nullopt;
    }

    // Finds or adds a child and gives its index. Keys are held by index, not pointer, because
    // nodes_ may reallocate as it grows. nodes_.size() is the new node's index only until the
    // push_back, so it is recorded first. When the name is already there in another case, the
    // first spelling stays.
    size_t Child(size_t parent, std::u16string name) {
        auto [it, added] = nodes_[parent].childByName.try_emplace(Folded(name), nodes_.size());
        if (added) {
            nodes_[parent].children.push_back(nodes_.size());
            nodes_.push_back({{std::move(name), {}, {}}, {}, {}, {}});
        }
        return it->second;
    }

    // A later line for the same name replaces the earlier value.
    void SetValue(size_t key, Value value) {
        Node& node = nodes_[key];
        auto [it, added] = node.valueByName.try_emplace(Folded(value.name), node.key.values.size());
        if (added) {
            node.key.values.push_back(std::move(value));
        } else {
            // The value keeps its first place in the list but takes the later line's spelling of
            // the name.
            node.key.values[it->second] = std::move(value);
        }
    }

    // Moves the keys out of nodes_, so it can be called only once, after the last line.
    Tree Finish() {
        Tree tree;
        for (size_t i = 0; i < std::size(kRoots); ++i) tree.roots.push_back(Take(i));
        return tree;
    }

private:
    struct Node {
        Key key;  // its children are gathered by Finish
        std::vector<size_t> children;
        std::unordered_map<std::u16string, size_t> childByName;
        std::unordered_map<std::u16string, size_t> valueByName;
    };

    static std::u16string Folded(std::u16string_view name) {
        std::u16string folded(name);
        for (char16_t& c : folded) c = towlower16(c);
        return folded;
    }

    // Recursive, but no deeper than the depth limit the lines were held to.
    Key Take(size_t index) {
        Node& node = nodes_[index];
        Key key = std::move(node.key);
        key.children.reserve(node.children.size());
        for (size_t child : node.children) key.children.push_back(Take(child));
        return key;
    }

    std::vector<Node> nodes_;
};

}  // namespace

// Line numbers in `error`, which may be null, count from 1 and include blank and comment lines.
// Text without a key or value line is no error: it gives the roots, all empty.
std::optional<Tree> Parse(std::string_view text, std::string* error) {
    TreeBuilder builder;
    std::optional<size_t> current;
    size_t lineNumber = 0;
    auto fail = [&](const char* reason) -> std::optional<Tree> {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + reason;
        return std::nullopt;
    };
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 3) return fail("a key line must end with ]");
            std::string_view path = line.substr(1, line.size() - 2);
            size_t cut = path.find('\\');
            current = builder.Root(path.substr(0, cut));
            if (!current) return fail("unknown root key");
            // Walks the path one name at a time, adding what is missing. For HKEY_CURRENT_USER\A\B
            // cut is first 17, then A is depth 1 and B depth 2, where cut becomes npos. A line
            // with just the root skips the loop.
            for (size_t depth = 1; cut != std::string_view::npos; ++depth) {
                if (depth > kMaxKeyDepth) return fail("keys nested too deep");
                path = path.substr(cut + 1);
                cut = path.find('\\');
                auto name = DecodeKeyName(path.substr(0, cut));
                if (!name) return fail("bad key name");
                // Measured after decoding, in UTF-16 units, so an escape does not count as three
                // characters.
                if (name->size() > kMaxKeyNameLength) return fail("key name too long");
                current = builder.Child(*current, std::move(*name));
            }
            continue;
        }
        if (!current) return fail("a value before any key");
        auto value = ParseValue(line);
        if (!value) return fail("unreadable value");
        if (value->name.size() > kMaxValueNameLength) return fail("value name too long");
        builder.SetValue(*current, std::move(*value));
    }
    return builder.Finish();
}

std::string Format(const Tree& tree) {
    std::string out(kHeader);
    for (const Key& root : tree.roots) {
        std::string path = WideToUtf8(root.name);
        // The root goes out without its children, which the loop below writes; otherwise they
        // would appear twice. A root with no values gets no line, as TreeBuilder makes the roots
        // anyway.
        if (!root.values.empty()) FormatKey(out, path, Key{root.name, root.values, {}});
        for (const Key& child : root.children) {
            path = WideToUtf8(root.name) + "\\" + EncodeKeyName(child.name);
            FormatKey(out, path, child);
        }
    }
    return out;
}

}  // namespace platform::settings
