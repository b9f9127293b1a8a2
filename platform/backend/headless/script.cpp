/*
 * Turns script lines into commands, and writes key and file names in a form the same parser reads
 * back. ParseLine splits a line into its name and the rest, treats type, settings and menu by
 * rules of their own, and looks other names up in a table that says which arguments each takes.
 * The helpers hand a failure up as a reason, and ParseLine puts the command's name before it in
 * the caller's error, which may be null. No state is kept between lines; LeadingSettings just runs
 * ParseLine over the start of a script.
 */
#include "platform/internal/script.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/user.h"

namespace platform::script {

namespace {

// The six blanks of the C locale, tested without isspace, which depends on the locale and is
// undefined for negative chars.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The result is a view into the caller's text and lives no longer than it. Text of blanks alone
// gives an empty view.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Cuts a trailing comment: a word that starts with '#'.
std::string_view CutComment(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        // A '#' inside a word is kept: "shot#1.png # first" gives "shot#1.png".
        if (s[i] == '#' && (i == 0 || IsBlank(s[i - 1]))) return Trim(s.substr(0, i));
    }
    return Trim(s);
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !IsBlank(s[i])) ++i;
        // Blanks at the end of the text leave start at its end, with no word to add.
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// Returns false so that a caller can report and leave in one statement.
bool Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

std::nullopt_t Reject(std::string* error, std::string reason) {
    Fail(error, std::move(reason));
    return std::nullopt;
}

// Writes *out on success alone, so a refused number leaves the caller's value as it was. Both
// limits are allowed values.
bool ParseNumber(std::string_view word, int low, int high, int* out, std::string* error) {
    int value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" yields 12 with end short of
    // the word's end. It refuses a leading '+', and a value too large for int comes back in ec.
    if (ec != std::errc() || end != word.data() + word.size())
        return Fail(error, "bad number '" + std::string(word) + "'");
    if (value < low || value > high)
        return Fail(error, "number out of range " + std::to_string(low) + ".." + std::to_string(high) + ": '" +
                               std::string(word) + "'");
    *out = value;
    return true;
}

// The escapes of a quoted text, each with the character it stands for.
constexpr std::pair<char, char> kEscapes[] = {{'\\', '\\'}, {'"', '"'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'}};

// The text in double quotes that starts s[open]: where it ends, just past
// its closing quote, or nullopt with the reason.
std::optional<size_t> ReadQuoted(std::string_view s, size_t open, std::string* out, std::string* reason) {
    out->clear();
    for (size_t i = open + 1; i < s.size(); ++i) {
        if (s[i] == '"') {
            // The quote has to end the word: "a"b is refused rather than read as two words or as
            // one.
            if (i + 1 < s.size() && !IsBlank(s[i + 1])) return Reject(reason, "text after a closing quote");
            return i + 1;
        }
        if (s[i] != '\\') {
            *out += s[i];
            continue;
        }
        // A backslash as the last character has nothing to escape, so the quote counts as
        // unclosed. Without this test s[i] would read past the end.
        if (++i == s.size()) break;
        const auto* escape =
            std::find_if(std::begin(kEscapes), std::end(kEscapes), [&](const auto& e) { return e.first == s[i]; });
        if (escape == std::end(kEscapes)) return Reject(reason, "unknown escape '\\" + std::string(1, s[i]) + "'");
        *out += escape->second;
    }
    return Reject(reason, "unclosed quote");
}

// The words of a menu path: a word in double quotes may hold blanks; an
// unquoted word that starts with '#' begins a comment.
std::optional<std::vector<std::string>> QuotedWords(std::string_view s, std::string* reason) {
    // A path with no words gives an empty list, not nullopt; ParseLine refuses it with a reason of
    // its own.
    std::vector<std::string> words;
    size_t i = 0;
    for (;;) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        if (i == s.size() || s[i] == '#') return words;
        if (s[i] == '"') {
            std::string word;
            std::optional<size_t> end = ReadQuoted(s, i, &word, reason);
            if (!end) return std::nullopt;
            words.push_back(std::move(word));
            i = *end;
            continue;
        }
        // Inside an unquoted word, quotes, backslashes and '#' are plain characters: a"b#c is one
        // word, kept as it stands.
        const size_t start = i;
        while (i < s.size() && !IsBlank(s[i])) ++i;
        words.emplace_back(s.substr(start, i - start));
    }
}

// A file argument, quoted or the rest of the line; `raw` still holds any
// trailing comment, which may only follow a closing quote.
bool ParseFile(std::string_view raw, std::string* out, std::string* error) {
    // Without a leading quote, inner blanks belong to the name and escapes are not read: "my
    // shot.png # x" gives "my shot.png".
    if (!raw.starts_with('"')) {
        *out = std::string(CutComment(raw));
        return out->empty() ? Fail(error, "missing file name") : true;
    }
    std::optional<size_t> end = ReadQuoted(raw, 0, out, error);
    if (!end) return false;
    std::string_view after = CutComment(raw.substr(*end));
    if (!after.empty()) return Fail(error, "unexpected '" + std::string(after) + "'");
    return out->empty() ? Fail(error, "missing file name") : true;
}

// A key that goes by a word in scripts. A ch of 0 means that pressing it types nothing.
struct NamedKey {
    std::string_view name;
    int key;
    char16_t ch;
};
// Searched by name in ParseKeyName and by code in KeyNameOf, from the front both times, so a code
// listed twice would be written under its first name.
constexpr NamedKey kNamedKeys[] = {
    {"LEFT", VK_LEFT, 0},    {"RIGHT", VK_RIGHT, 0}, {"UP", VK_UP, 0},          {"DOWN", VK_DOWN, 0},
    {"ENTER", VK_RETURN, 0}, {"BACK", VK_ESCAPE, 0}, {"SOFT1", VK_F1, 0},       {"SOFT2", VK_F2, 0},
    {"STAR", VK_F8, 0},      {"POUND", VK_F9, 0},    {"SPACE", VK_SPACE, u' '},
};

}  // namespace

// Names match exactly, so "up" and "a" are refused where "UP" and "A" are taken.
std::optional<KeyName> ParseKeyName(std::string_view name) {
    for (const NamedKey& k : kNamedKeys) {
        if (k.name == name) return KeyName{k.key, k.ch};
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return KeyName{name[0], char16_t(name[0])};
    // The key code is the capital letter, but the key types the small one: "A" gives code 65 and
    // the character 'a'.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return KeyName{name[0], char16_t(name[0] - 'A' + 'a')};
    // Any other key goes by its decimal code, two or three digits without a leading zero, up to
    // 254. "65" presses the same key as "A" but types nothing.
    if (name.size() >= 2 && name.size() <= 3 && name[0] >= '1' && name[0] <= '9') {
        int code = 0;
        auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), code);
        if (ec == std::errc() && end == name.data() + name.size() && code >= 1 && code <= 254) return KeyName{code, 0};
    }
    return std::nullopt;
}

// Gives a name that ParseKeyName reads back to the same code, or an empty string for codes that
// have none: those below 10 or above 254 that are not in the table.
std::string KeyNameOf(int key) {
    for (const NamedKey& k : kNamedKeys) {
        if (k.key == key) return std::string(k.name);
    }
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, char(key));
    // One digit would read as a digit key.
    return key >= 10 && key <= 254 ? std::to_string(key) : "";
}

std::string QuoteFile(std::string_view path) {
    // Most names read back as they are, and stay easy to read.
    std::string plain;
    // ParseFile hands back a control character inside a name unchanged, so the comparison below
    // would let it through. A bare newline would then cut the script line in two.
    const bool control = std::any_of(path.begin(), path.end(), [](char c) { return (unsigned char)c < 0x20; });
    // The parser itself decides. A name that starts with a quote, has a blank at either end or
    // holds " #" comes back changed or is refused, and so gets quotes. An empty name ends up as a
    // bare pair of quotes, which ParseFile refuses.
    if (!control && ParseFile(path, &plain, nullptr) && plain == path) return plain;
    std::string quoted = "\"";
    for (char c : path) {
        const auto* escape =
            std::find_if(std::begin(kEscapes), std::end(kEscapes), [&](const auto& e) { return e.second == c; });
        // Undoes what ReadQuoted does, through the same table, so an escape added there is written
        // and read alike. A name with a tab in it gets a backslash and 't' in its place.
        if (escape != std::end(kEscapes)) {
            quoted += '\\';
            c = escape->first;
        }
        quoted += c;
    }
    return quoted + '"';
}

// Joins the text of the settings lines that stand before the first other command, one per line.
// "settings a", a comment, "settings b", "key UP" gives "a" and "b", each with a newline after it.
// Without a settings line the result is nullopt, not an empty string.
std::optional<std::string> LeadingSettings(std::string_view script) {
    std::optional<std::string> text;
    while (!script.empty()) {
        size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        // The last line may lack its newline; then all that is left is taken, and the loop ends.
        script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
        std::optional<Command> command = ParseLine(line, nullptr);
        // A line that does not parse ends the search as another command does. Its reason is
        // dropped here, because ParseLine was given a null error.
        if (!command || (command->op != Command::Op::Nothing && command->op != Command::Op::Settings)) break;
        if (command->op == Command::Op::Settings) text = text.value_or("") + command->text + "\n";
    }
    return text;
}

// nullopt means a refused line. A blank line or a comment is no error and gives a Command as it is
// first built, with no field set.
std::optional<Command> ParseLine(std::string_view line, std::string* error) {
    std::string_view body = Trim(line);
    Command command;
    if (body.empty() || body.front() == '#') return command;

    size_t split = 0;
    while (split < body.size() && !IsBlank(body[split])) ++split;
    // The name runs to the first blank, so "quit#" is an unknown command, while "quit #" is quit
    // with a comment.
    std::string_view name = body.substr(0, split);
    std::string_view rest = Trim(body.substr(split));

    // The text of these may hold '#'.
    if (name == "type" || name == "settings") {
        if (rest.empty()) return Reject(error, std::string(name) + ": missing text");
        command.op = name == "type" ? Command::Op::Type : Command::Op::Settings;
        command.text = std::string(rest);
        return command;
    }

    if (name == "menu") {
        std::string reason;
        std::optional<std::vector<std::string>> items = QuotedWords(rest, &reason);
        if (!items) return Reject(error, "menu: " + reason);
        if (items->empty()) return Reject(error, "menu: missing item text");
        command.op = Command::Op::Menu;
        command.items = std::move(*items);
        return command;
    }

    // Both views begin at the same character, and rest merely stops sooner. File arguments need
    // raw, because a quoted name may hold " #", which CutComment would take for a comment.
    const std::string_view raw = rest;
    rest = CutComment(rest);
    // One row per command: args alone decides how the rest of the line is read. A new kind of
    // argument needs a case in both switches below or a branch before them.
    struct Spec {
        std::string_view name;
        Command::Op op;
        enum Args { None, Key, KeyCount, KeyOptionalCount, Point, File, Number, NumberFile } args;
    };
    static constexpr Spec kSpecs[] = {
        {"key", Command::Op::Key, Spec::KeyOptionalCount},
        {"down", Command::Op::Down, Spec::KeyOptionalCount},
        {"up", Command::Op::Up, Spec::Key},
        {"hold", Command::Op::Hold, Spec::KeyCount},
        {"pad", Command::Op::Pad, Spec::KeyOptionalCount},
        {"tap", Command::Op::Tap, Spec::Point},
        {"press", Command::Op::Press, Spec::Point},
        {"drag", Command::Op::Drag, Spec::Point},
        {"release", Command::Op::Release, Spec::Point},
        {"open", Command::Op::Open, Spec::File},
        {"screenshot", Command::Op::Screenshot, Spec::File},
        {"dump", Command::Op::Dump, Spec::File},
        {"picture", Command::Op::Picture, Spec::File},
        {"sleep", Command::Op::Sleep, Spec::Number},
        {"await", Command::Op::Await, Spec::NumberFile},
        {"quit", Command::Op::Quit, Spec::None},
    };
    const Spec* spec = nullptr;
    for (const Spec& s : kSpecs) {
        if (s.name == name) spec = &s;
    }
    if (!spec) return Reject(error, "unknown command '" + std::string(name) + "'");
    command.op = spec->op;
    const std::string prefix = std::string(name) + ": ";

    std::string reason;
    if (spec->args == Spec::File) {
        if (!ParseFile(raw, &command.text, &reason)) return Reject(error, prefix + reason);
        return command;
    }
    if (spec->args == Spec::NumberFile) {
        if (rest.empty()) return Reject(error, prefix + "missing argument");
        // An offset found in rest is good in raw too. For "await 500 "a # b.png"" split is 3, and
        // the file name is read from raw after the number, with its '#' intact.
        size_t split = 0;
        while (split < rest.size() && !IsBlank(rest[split])) ++split;
        if (!ParseNumber(rest.substr(0, split), 0, kMaxSleepMs, &command.count, &reason))
            return Reject(error, prefix + reason);
        if (!ParseFile(Trim(raw.substr(split)), &command.text, &reason)) return Reject(error, prefix + reason);
        return command;
    }

    std::vector<std::string_view> args = Words(rest);
    size_t wanted = 0, optional = 0;
    switch (spec->args) {
        case Spec::None: break;
        case Spec::Key: wanted = 1; break;
        case Spec::KeyCount: wanted = 2; break;
        case Spec::KeyOptionalCount: wanted = 1, optional = 1; break;
        case Spec::Point: wanted = 2; break;
        case Spec::Number: wanted = 1; break;
        case Spec::File:
        case Spec::NumberFile: break;
    }
    if (args.size() < wanted) return Reject(error, prefix + "missing argument");
    // The first argument too many is named: "up LEFT 2" wants one and allows no count, so '2' is
    // reported.
    if (args.size() > wanted + optional)
        return Reject(error, prefix + "unexpected '" + std::string(args[wanted + optional]) + "'");

    auto failWith = [&](const std::string& why) { return Reject(error, prefix + why); };
    switch (spec->args) {
        case Spec::Key:
        case Spec::KeyCount:
        case Spec::KeyOptionalCount: {
            std::optional<KeyName> key = ParseKeyName(args[0]);
            if (!key) return failWith("unknown key '" + std::string(args[0]) + "'");
            command.key = key->key;
            command.ch = key->ch;
            // When the count is left out, command.count keeps the value the Command was built
            // with.
            if (args.size() > 1 && !ParseNumber(args[1], 1, kMaxRepeat, &command.count, &reason))
                return failWith(reason);
            break;
        }
        case Spec::Point:
            // Coordinates may be negative, down to the same distance as they may be positive, so a
            // point can lie off the screen.
            if (!ParseNumber(args[0], -kMaxCoordinate, kMaxCoordinate, &command.x, &reason) ||
                !ParseNumber(args[1], -kMaxCoordinate, kMaxCoordinate, &command.y, &reason))
                return failWith(reason);
            break;
        case Spec::Number:
            if (!ParseNumber(args[0], 0, kMaxSleepMs, &command.count, &reason)) return failWith(reason);
            break;
        case Spec::None:
        case Spec::File:
        case Spec::NumberFile: break;
    }
    return command;
}

}  // namespace platform::script
