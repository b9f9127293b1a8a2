/*
 * Turns the launcher's arguments into an Options value and supplies the usage text. ParseOptions
 * walks the words once from left to right, and small helpers check and convert the values. The
 * first problem stops the parse: Fail stores its message and the caller gets nullopt, never a
 * half-filled result. Screen size, dpi and home are held back until the loop is over, so their
 * place among the options does not matter. The environment fills in what the command line left
 * open.
 */
#include "tools/tintora/options.h"

#include <charconv>
#include <cstdlib>

#include "backend/keypad/keymap.h"

namespace launcher {

namespace {

// Kept in step by hand with the branches and limits in ParseOptions. The heading for the keys must
// stay last, because Usage appends the key map right after it.
const char kOptions[] =
    "usage: tintora [options] [PATH]\n"
    "  --headless              no window; input comes from --script\n"
    "  --script FILE           run an automation script (- reads standard input);\n"
    "                          implies --headless\n"
    "  --profile NAME          smartphone (default), smartphone-176, smartphone-qwerty,\n"
    "                          smartphone-2003, pocketpc\n"
    "  --screen WxH            screen size in pixels (overrides the profile)\n"
    "  --dpi N                 pixels per inch (overrides the profile)\n"
    "  --scale N               zoom of the desktop window (default: the largest that fits)\n"
    "  --keypad on|off         the keypad below the screen (default: as last time, on)\n"
    "  --record FILE           write every input of the session to FILE as a script\n"
    "                          that replays it: tintora --headless --script FILE\n"
    "  --recover               headless runs: keep the recovery copy of unsaved work\n"
    "                          in the home and start from it, as a window does\n"
    "  --home DIR              settings, device files and instance socket\n"
    "                          (default $XDG_DATA_HOME/tintora or ~/.local/share/tintora)\n"
    "  --mount DEVICEPATH=DIR  mount a host folder into the device, e.g.\n"
    "                          '\\My Documents\\My Pictures=~/Pictures' or '\\Storage Card=/media/card'\n"
    "  --screen-truth DIR      after every script command, paint the screen again from\n"
    "                          nothing and stop the run if it differs from the one shown;\n"
    "                          the two screens go into DIR as a PNG ($TINTORA_SCREEN_TRUTH)\n"
    "  --help                  this text\n"
    "  --version               the program's version\n"
    "\n"
    "keys (desktop key, telephone key):\n";

}  // namespace

std::string Usage() { return kOptions + platform::keypad::KeyMapText(); }

namespace {

// The constant false lets a bool helper report and return in one statement. ParseOptions returns
// an optional instead, so it writes a comma and std::nullopt after the call. A null `error` drops
// the message.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// Accepts a decimal number that fills the whole text and lies from `low` to `high`, both included.
// "12x" fails because parsing stops before the end, "+5" and an empty text because from_chars
// finds no number, and a value too large for int through `ec`. `out` changes only on success.
bool ParseInt(std::string_view text, int low, int high, int* out) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    *out = value;
    return true;
}

std::filesystem::path ExpandHome(const std::string& path) {
    const char* home = std::getenv("HOME");
    // Handles "~" and "~/..." only; "~name" stays as it is, and so does everything when HOME is
    // unset. For "~/Pictures" two characters are cut, not one: a remaining "/Pictures" would be
    // absolute and would replace the home folder when joined.
    if (home && (path == "~" || path.starts_with("~/")))
        return std::filesystem::path(home) / path.substr(path == "~" ? 1 : 2);
    return path;
}

std::filesystem::path DefaultHome() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over. With HOME unset or empty as well, the result lies
    // under the current folder.
    if (data && data[0] == '/') return std::filesystem::path(data) / "tintora";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && home[0] ? home : ".") / ".local" / "share" / "tintora";
}

bool ParseMount(const std::string& value, platform::Mount* mount, std::string* error) {
    // The first equals sign divides the two parts, so the host folder may contain more of them but
    // the device path may not. Either part being empty is an error.
    size_t equals = value.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == value.size())
        return Fail(error, "--mount wants DEVICEPATH=HOSTDIR, got '" + value + "'");
    std::u16string device = platform::Utf8ToWide(value.substr(0, equals));
    // A lone backslash is refused, as a mount needs a folder name. Trailing backslashes are then
    // dropped, so "\Storage Card\" and "\Storage Card" give the same device path.
    if (device.front() != u'\\' || device.size() < 2)
        return Fail(error, "--mount: '" + value.substr(0, equals) + "' is not a device folder (it starts with \\)");
    while (device.size() > 1 && device.back() == u'\\') device.pop_back();
    std::filesystem::path host = ExpandHome(value.substr(equals + 1));
    std::error_code ec;
    // The host folder must exist already when the options are parsed; a plain file is refused too.
    if (!std::filesystem::is_directory(host, ec))
        return Fail(error, "--mount: '" + host.string() + "' is not a folder");
    // Written only after all checks have passed, so a refused value leaves `mount` untouched.
    mount->devicePath = device;
    mount->hostPath = std::filesystem::absolute(host, ec);
    return true;
}

}  // namespace

// When an option is repeated the last one counts, except that mounts add up; a second PATH is an
// error.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    Options options;
    // Relies on FindProfile knowing this name, since the result is used without a check.
    options.profile = *platform::FindProfile("smartphone");
    // Held back because --profile replaces the whole profile: in "--screen 240x320 --profile
    // pocketpc" a size applied at once would be lost.
    std::optional<std::pair<int, int>> screen;
    std::optional<int> dpi;
    std::optional<std::filesystem::path> home;
    bool noMoreOptions = false;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty word and a lone "-" count as PATH, and so does everything after "--", which is
        // how a picture named "-a.bmp" can be opened.
        if (noMoreOptions || arg.empty() || arg[0] != '-' || arg == "-") {
            if (options.path) return Fail(error, "more than one PATH: '" + arg + "'"), std::nullopt;
            options.path = ExpandHome(arg);
            continue;
        }
        if (arg == "--") {
            noMoreOptions = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Only the first equals sign splits the word, so "--mount=\Card=/media/card" leaves
        // "\Card=/media/card" for ParseMount to split again.
        if (size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
            name = arg.substr(0, equals);
            inlineValue = arg.substr(equals + 1);
        }
        // Without an inline value the next word is taken whatever it looks like, which lets
        // "--script -" work, and `i` moves on so that the loop does not read it again. "--home="
        // does supply a value, an empty one, hence the separate checks for empty text below.
        auto value = [&](std::string* out) {
            if (inlineValue) {
                *out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) return Fail(error, name + " needs a value");
            *out = args[++i];
            return true;
        };
        // Refuses "--help=no" rather than reading it as a plain --help.
        auto flag = [&](bool* out) {
            if (inlineValue) return Fail(error, name + " takes no value");
            *out = true;
            return true;
        };
        std::string v;
        if (name == "--help") {
            if (!flag(&options.help)) return std::nullopt;
        } else if (name == "--version") {
            if (!flag(&options.version)) return std::nullopt;
        } else if (name == "--headless") {
            if (!flag(&options.headless)) return std::nullopt;
        } else if (name == "--script") {
            if (!value(&v)) return std::nullopt;
            if (v.empty()) return Fail(error, "--script needs a file"), std::nullopt;
            options.script = v;
            options.headless = true;
        } else if (name == "--profile") {
            if (!value(&v)) return std::nullopt;
            std::optional<platform::DeviceProfile> profile = platform::FindProfile(v);
            if (!profile) return Fail(error, "unknown profile '" + v + "'"), std::nullopt;
            options.profile = *profile;
        } else if (name == "--screen") {
            if (!value(&v)) return std::nullopt;
            // "176x220" gives 176 and 220. In "176x220x3" the second part is "220x3", which
            // ParseInt refuses because of the trailing text.
            size_t x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(std::string_view(v).substr(0, x), 64, 4096, &w) ||
                !ParseInt(std::string_view(v).substr(x + 1), 64, 4096, &h))
                return Fail(error, "--screen wants WIDTHxHEIGHT from 64x64 to 4096x4096, got '" + v + "'"),
                       std::nullopt;
            screen = {w, h};
        } else if (name == "--dpi") {
            if (!value(&v)) return std::nullopt;
            int n = 0;
            if (!ParseInt(v, 48, 960, &n))
                return Fail(error, "--dpi wants a number from 48 to 960, got '" + v + "'"), std::nullopt;
            dpi = n;
        } else if (name == "--scale") {
            if (!value(&v)) return std::nullopt;
            // The range starts at 1, so the default 0 can only mean that no scale was given.
            if (!ParseInt(v, 1, 16, &options.scale))
                return Fail(error, "--scale wants a number from 1 to 16, got '" + v + "'"), std::nullopt;
        } else if (name == "--keypad") {
            if (!value(&v)) return std::nullopt;
            if (v != "on" && v != "off") return Fail(error, "--keypad wants on or off, got '" + v + "'"), std::nullopt;
            // Assigning either value sets the optional, which keeps an explicit "off" apart from
            // an option that was not given.
            options.keypad = v == "on";
        } else if (name == "--record") {
            if (!value(&v)) return std::nullopt;
            if (v.empty()) return Fail(error, "--record needs a file"), std::nullopt;
            options.record = ExpandHome(v);
        } else if (name == "--recover") {
            if (!flag(&options.recover)) return std::nullopt;
        } else if (name == "--home") {
            if (!value(&v)) return std::nullopt;
            if (v.empty()) return Fail(error, "--home needs a folder"), std::nullopt;
            home = ExpandHome(v);
        } else if (name == "--screen-truth") {
            if (!value(&v)) return std::nullopt;
            if (v.empty()) return Fail(error, "--screen-truth needs a folder"), std::nullopt;
            options.screenTruth = ExpandHome(v);
        } else if (name == "--mount") {
            if (!value(&v)) return std::nullopt;
            platform::Mount mount;
            if (!ParseMount(v, &mount, error)) return std::nullopt;
            options.mounts.push_back(std::move(mount));
        } else {
            return Fail(error, "unknown option '" + arg + "'"), std::nullopt;
        }
    }
    if (screen) {
        // Only the size and the dpi are overridden. The profile keeps its name, which the header
        // of a recording needs to name it again.
        options.profile.screenWidth = screen->first;
        options.profile.screenHeight = screen->second;
    }
    if (dpi) options.profile.dpi = *dpi;
    options.home = home ? *home : DefaultHome();
    // The command line wins over the environment, and an empty variable counts as unset.
    const char* truth = std::getenv("TINTORA_SCREEN_TRUTH");
    if (!options.screenTruth && truth && *truth) options.screenTruth = ExpandHome(truth);
    return options;
}

}  // namespace launcher
