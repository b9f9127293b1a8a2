/*
 * Runs single script lines through ParseLine and compares either the command or the exact error
 * text that comes back. The tables hold one line per case, so a change of syntax shows up as one
 * failing line, named by the trace. Two further tests go the other way: file names quoted by
 * QuoteFile and key codes named by KeyNameOf must read back as what they were. No device or window
 * is needed, as parsing has no effect beyond its result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/internal/script.h"
#include "platform/user.h"

namespace {

using platform::script::Command;
using platform::script::ParseLine;
using Op = Command::Op;

// What a line should parse to. The cases fill the members by position, so their order matters;
// those left out keep the defaults, which are also what ParseLine must give for parts a line
// doesn't have, such as a count of 1.
struct GoodLine {
    const char* line;
    Op op;
    int key = 0;
    char16_t ch = 0;
    int count = 1;
    int x = 0;
    int y = 0;
    const char* text = "";
};

// Sleep and await carry their milliseconds in count, so "sleep 250" is a count of 250 and "sleep
// 0" is allowed. A "#" starts a comment after a key or an unquoted file name, but type takes the
// rest of the line as it is, and quotes protect a "#" inside them.
TEST(ScriptParse, GoodLines) {
    const GoodLine cases[] = {
        {"", Op::Nothing},
        {"   \t", Op::Nothing},
        {"# a comment", Op::Nothing},
        {"  # indented comment", Op::Nothing},
        {"key LEFT", Op::Key, VK_LEFT},
        {"key RIGHT 12", Op::Key, VK_RIGHT, 0, 12},
        {"key ENTER # centre key", Op::Key, VK_RETURN},
        {"key BACK", Op::Key, VK_ESCAPE},
        {"key SOFT1", Op::Key, VK_F1},
        {"key SOFT2", Op::Key, VK_F2},
        {"key STAR", Op::Key, VK_F8},
        {"key POUND", Op::Key, VK_F9},
        {"key UP\r", Op::Key, VK_UP},
        {"key 7", Op::Key, '7', u'7'},
        {"key Q 3", Op::Key, 'Q', u'q', 3},
        {"key 27", Op::Key, 27},
        {"key 254", Op::Key, 254},
        {"down DOWN", Op::Down, VK_DOWN},
        {"down RIGHT 4", Op::Down, VK_RIGHT, 0, 4},
        {"key SPACE", Op::Key, VK_SPACE, u' '},
        {"open /tmp/a b.bmp", Op::Open, 0, 0, 1, 0, 0, "/tmp/a b.bmp"},
        {"open \\My Documents\\x.jpg", Op::Open, 0, 0, 1, 0, 0, "\\My Documents\\x.jpg"},
        {"open \"/tmp/pic #1.bmp \"  # quoted", Op::Open, 0, 0, 1, 0, 0, "/tmp/pic #1.bmp "},
        {"open \"a\\\"b\\\\c\\nd\\re\\tf\"", Op::Open, 0, 0, 1, 0, 0, "a\"b\\c\nd\re\tf"},
        {"await 10 \"go #2\"", Op::Await, 0, 0, 10, 0, 0, "go #2"},
        {"settings \"Title\"=\"a #1\"", Op::Settings, 0, 0, 1, 0, 0, "\"Title\"=\"a #1\""},
        {"up DOWN", Op::Up, VK_DOWN},
        {"hold RIGHT 20", Op::Hold, VK_RIGHT, 0, 20},
        {"pad 2 3", Op::Pad, '2', u'2', 3},
        {"pad POUND", Op::Pad, VK_F9},
        {"type Hello, world", Op::Type, 0, 0, 1, 0, 0, "Hello, world"},
        {"type a#b # not a comment", Op::Type, 0, 0, 1, 0, 0, "a#b # not a comment"},
        {"tap 10 20", Op::Tap, 0, 0, 1, 10, 20},
        {"press 0 0", Op::Press},
        {"drag -5 400", Op::Drag, 0, 0, 1, -5, 400},
        {"release 239 319", Op::Release, 0, 0, 1, 239, 319},
        {"screenshot out/shot.png", Op::Screenshot, 0, 0, 1, 0, 0, "out/shot.png"},
        {"screenshot my shots/a b.png  # keep", Op::Screenshot, 0, 0, 1, 0, 0, "my shots/a b.png"},
        {"dump state.json", Op::Dump, 0, 0, 1, 0, 0, "state.json"},
        {"picture pic.bmp", Op::Picture, 0, 0, 1, 0, 0, "pic.bmp"},
        {"sleep 250", Op::Sleep, 0, 0, 250},
        {"sleep 0", Op::Sleep, 0, 0, 0},
        {"await 5000 /tmp/go on.flag  # the test's signal", Op::Await, 0, 0, 5000, 0, 0, "/tmp/go on.flag"},
        {"quit", Op::Quit},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        std::optional<Command> command = ParseLine(c.line, &error);
        // ASSERT leaves the whole test, so the first line that fails to parse hides the later
        // cases; the checks below need a command to look into.
        ASSERT_TRUE(command) << error;
        EXPECT_EQ(command->op, c.op);
        EXPECT_EQ(command->key, c.key);
        EXPECT_EQ(command->ch, c.ch);
        EXPECT_EQ(command->count, c.count);
        EXPECT_EQ(command->x, c.x);
        EXPECT_EQ(command->y, c.y);
        EXPECT_EQ(command->text, c.text);
    }
}

// Covers what would be lost or misread in a bare name: blanks at either end, a "#", quotes,
// backslashes and control characters.
TEST(ScriptParse, AnyFileNameQuotedReadsBackAsItWas) {
    for (std::string name : {"/tmp/a.bmp", "\\My Documents\\x.jpg", "pic #1.bmp", "trailing ", " leading", "#first",
                             "\"quoted\"", "back\\slash\\", "line\nbreak", "tab\there", "", "é #ü"}) {
        SCOPED_TRACE(name);
        const std::string quoted = platform::script::QuoteFile(name);
        std::string error;
        std::optional<Command> command = ParseLine("open " + quoted, &error);
        // An empty name can't make the round trip, since open refuses to go without a file; the
        // line must fail and there is no text to compare.
        if (name.empty()) {
            EXPECT_FALSE(command);
            continue;
        }
        ASSERT_TRUE(command) << error;
        EXPECT_EQ(command->text, name);
        // A script is read line by line, so a raw line break in the quoted form would cut the
        // command in two; it has to be written as an escape.
        EXPECT_EQ(quoted.find('\n'), std::string::npos);
    }
    EXPECT_EQ(platform::script::QuoteFile("/tmp/a b.bmp"), "/tmp/a b.bmp") << "a plain name stays plain";
}

// Blanks separate the items unless quoted: File "Save As" is two items, not three. A "#" outside
// quotes ends the list, inside them it is part of the text, and \" puts a quote into an item.
TEST(ScriptParse, MenuPathsTakeQuotedTexts) {
    const struct {
        const char* line;
        std::vector<std::string> items;
    } cases[] = {
        {"menu File", {"File"}},
        {"menu File \"Save As\"", {"File", "Save As"}},
        {"menu  \"Paste From\"\t# Edit is open already", {"Paste From"}},
        {"menu \"a # b\" Next", {"a # b", "Next"}},
        {"menu \"say \\\"hi\\\"\"", {"say \"hi\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        std::optional<Command> command = ParseLine(c.line, &error);
        ASSERT_TRUE(command) << error;
        EXPECT_EQ(command->op, Op::Menu);
        EXPECT_EQ(command->items, c.items);
    }
}

TEST(ScriptParse, KeyCodesHaveNamesThatReadBack) {
    // A key without a name of its own is written as its decimal code, as 17 for VK_CONTROL. That
    // works from two digits up, so the round trip starts at 10; 254 is the highest code that
    // ParseKeyName accepts.
    for (int key = 10; key <= 254; ++key) {
        std::optional<platform::script::KeyName> back =
            platform::script::ParseKeyName(platform::script::KeyNameOf(key));
        ASSERT_TRUE(back) << key;
        EXPECT_EQ(back->key, key);
    }
    EXPECT_EQ(platform::script::KeyNameOf(VK_F1), "SOFT1");
    EXPECT_EQ(platform::script::KeyNameOf('Q'), "Q");
    EXPECT_EQ(platform::script::KeyNameOf(VK_CONTROL), "17");
    EXPECT_EQ(platform::script::KeyNameOf(VK_TAB), "") << "one digit would name the digit key";
}

// Messages start with the command word, then the reason and mostly the offending piece in quotes.
// Names are case-sensitive: "Key" and "left" are unknown. Counts run from 1 to 10000, times from 0
// to 3600000 ms, which is an hour, and coordinates to 32767 either way. A number too long to be
// read at all, such as 99999999999, is a bad number and not one out of range.
TEST(ScriptParse, BadLinesSayWhy) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"Key LEFT", "unknown command 'Key'"},
        {"key", "key: missing argument"},
        {"key SIDEWAYS", "key: unknown key 'SIDEWAYS'"},
        {"key left", "key: unknown key 'left'"},
        {"key 255", "key: unknown key '255'"},
        {"key 0x25", "key: unknown key '0x25'"},
        {"key LEFT x", "key: bad number 'x'"},
        {"key LEFT 0", "key: number out of range 1..10000: '0'"},
        {"key LEFT 99999999999", "key: bad number '99999999999'"},
        {"key LEFT 2 3", "key: unexpected '3'"},
        {"down", "down: missing argument"},
        {"down LEFT 0", "down: number out of range 1..10000: '0'"},
        {"open", "open: missing file name"},
        {"up LEFT RIGHT", "up: unexpected 'RIGHT'"},
        {"hold RIGHT", "hold: missing argument"},
        {"hold RIGHT -1", "hold: number out of range 1..10000: '-1'"},
        {"type", "type: missing text"},
        {"tap 10", "tap: missing argument"},
        {"tap 10 y", "tap: bad number 'y'"},
        {"tap 10 20 30", "tap: unexpected '30'"},
        {"press 1.5 2", "press: bad number '1.5'"},
        {"drag 40000 0", "drag: number out of range -32767..32767: '40000'"},
        {"screenshot", "screenshot: missing file name"},
        {"screenshot # only a comment", "screenshot: missing file name"},
        {"dump", "dump: missing file name"},
        {"picture", "picture: missing file name"},
        {"sleep", "sleep: missing argument"},
        {"sleep -1", "sleep: number out of range 0..3600000: '-1'"},
        {"sleep soon", "sleep: bad number 'soon'"},
        {"await", "await: missing argument"},
        {"await 5000", "await: missing file name"},
        {"await go.flag", "await: bad number 'go.flag'"},
        {"await 3600001 go.flag", "await: number out of range 0..3600000: '3600001'"},
        {"quit now", "quit: unexpected 'now'"},
        {"open \"a.bmp", "open: unclosed quote"},
        {"open \"a.bmp\\\"", "open: unclosed quote"},
        {"open \"a\\x\"", "open: unknown escape '\\x'"},
        {"open \"a\" b", "open: unexpected 'b'"},
        {"open \"a\"b", "open: text after a closing quote"},
        {"menu \"a\\\"", "menu: unclosed quote"},
        {"open \"\"", "open: missing file name"},
        {"settings", "settings: missing text"},
        {"menu", "menu: missing item text"},
        {"menu # File", "menu: missing item text"},
        {"menu File \"Save As", "menu: unclosed quote"},
        {"menu \"Save\"As", "menu: text after a closing quote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        EXPECT_FALSE(ParseLine(c.line, &error));
        // Compared in full, because the script's user sees this text after the script name and
        // line number.
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
