/*
 * Checks that a settings tree survives being written as text and read back, and that broken text
 * is turned down with an error that mentions a line. The first test fills a tree by hand, sends it
 * through Format and Parse, compares names, types and raw bytes, and then formats the result
 * again. The second hands Parse one broken text at a time and ends with a well-formed one.
 */
#include "platform/internal/settings_text.h"

#include <gtest/gtest.h>

#include "platform/kernel.h"

namespace {

using platform::settings::Format;
using platform::settings::Parse;

TEST(SettingsText, FormatThenParseGivesTheSameBytes) {
    // The tree must come back with at least two roots, since roots 0 and 1 are indexed below.
    platform::settings::Tree tree = *Parse("");
    platform::settings::Key key{u"Weird ]%\n name", {}, {}};
    auto sz = [](std::u16string text) {
        std::vector<uint8_t> bytes;
        for (char16_t c : text) {
            bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
        bytes.push_back(0);
        bytes.push_back(0);
        return bytes;
    };
    // Several values do not fit their declared type: a string without a terminator, the lone
    // surrogate D800, a dword of two bytes. They must return byte for byte, so the text form may
    // not tidy them up.
    key.values = {
        {u"", REG_DWORD, {1, 2, 3, 4}},
        {u"Quote \" back \\ tab\t", REG_SZ, sz(u"line\r\nnext \u00e9\u4e2d\U0001F600")},
        {u"Unterminated", REG_SZ, {0x41, 0}},
        {u"Lone surrogate", REG_SZ, {0x00, 0xD8, 0, 0}},
        {u"Empty binary", REG_BINARY, {}},
        {u"Short dword", REG_DWORD, {1, 2}},
        {u"Multi", REG_MULTI_SZ, {0x41, 0, 0, 0, 0, 0}},
    };
    tree.roots[0].children.push_back({u"Software", {}, {key}});
    tree.roots[1].values.push_back({u"On the root", REG_DWORD, {5, 0, 0, 0}});
    std::string text = Format(tree);
    auto back = Parse(text);
    ASSERT_TRUE(back) << text;
    ASSERT_EQ(back->roots[0].children.size(), 1u);
    const auto& parsed = back->roots[0].children[0].children[0];
    EXPECT_EQ(parsed.name, key.name);
    ASSERT_EQ(parsed.values.size(), key.values.size());
    for (size_t i = 0; i < key.values.size(); ++i) {
        EXPECT_EQ(parsed.values[i].name, key.values[i].name) << i;
        EXPECT_EQ(parsed.values[i].type, key.values[i].type) << i;
        EXPECT_EQ(parsed.values[i].data, key.values[i].data) << i;
    }
    ASSERT_EQ(back->roots[1].values.size(), 1u);
    EXPECT_EQ(back->roots[1].values[0].data, tree.roots[1].values[0].data);
    // Formatting the parsed tree again also catches differences that the comparisons above do not
    // look at.
    EXPECT_EQ(Format(*back), text);
}

TEST(SettingsText, DamagedTextIsRefusedWhole) {
    const char* damaged[] = {
        "\"Tool\"=dword:00000001\n",                           // a value before any key
        "[HKEY_NOWHERE\\A]\n",                                 // unknown root
        "[HKEY_CURRENT_USER\\A\n",                             // unclosed key
        "[HKEY_CURRENT_USER\\\\A]\n",                          // empty key name
        "[HKEY_CURRENT_USER\\A]\n\"Tool\"=dword:123456789\n",  // too many digits
        "[HKEY_CURRENT_USER\\A]\n\"Tool\"=hex:0\n",            // half a byte
        "[HKEY_CURRENT_USER\\A]\n\"Tool\"=hex:00,\n",          // trailing comma
        "[HKEY_CURRENT_USER\\A]\n\"Tool=dword:1\n",            // unclosed name
        "[HKEY_CURRENT_USER\\A]\n\"T\"=\"bad \\q escape\"\n",  // unknown escape
        "[HKEY_CURRENT_USER\\A]\n\"T\"=\"\xff\xfe\"\n",        // not UTF-8
        "[HKEY_CURRENT_USER\\A]\n\"T\"=\"\xc0\x80\"\n",        // an overlong form
        "[HKEY_CURRENT_USER\\A]\n\"T\"=\"\xed\xa0\x80\"\n",    // a surrogate
        "[HKEY_CURRENT_USER\\A]\ngarbage\n",
    };
    for (const char* text : damaged) {
        std::string error;
        EXPECT_FALSE(Parse(text, &error)) << text;
        EXPECT_NE(error.find("line"), std::string::npos) << text;
    }
    // Windows line ends, a comment, a blank line and the unnamed value @ are accepted, and so is a
    // dword of one digit, while nine digits are refused above.
    EXPECT_TRUE(Parse("; comment\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n@=dword:1\r\n"));
}

}  // namespace
