/*
 * Writes a script into a home folder, starts the launcher on it through a shell and collects its
 * output and exit status, while a small parser turns the JSON the script dumped into text looked
 * up by key. A background run does the same on another thread, its script halted at an await
 * command until a file named go appears in the home. Runs in one home share the script, dump and
 * go files.
 */
#include "support/run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "support/launcher_process.h"
#include "support/platform/test_device.h"
#include "support/platform/wait.h"

namespace testing_support {

namespace {

// The file whose arrival lets a background run go on.
constexpr const char* kGoFile = "go";

// A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
// reopens: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void SkipSpace(const std::string& s, size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
}

// Expects i on the opening quote and leaves it just past the closing one.
std::string ReadString(const std::string& s, size_t& i) {
    std::string out;
    ++i;  // opening quote
    while (i < s.size() && s[i] != '"') {
        if (s[i] == '\\' && i + 1 < s.size()) {
            ++i;
            switch (s[i]) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned code = std::stoul(s.substr(i + 1, 4), nullptr, 16);
                out += static_cast<char>(code);
                // Moves i from the u to the last hex digit; the loop's own step then passes it.
                i += 4;
                break;
            }
            default:
                out += s[i];
            }
        } else {
            out += s[i];
        }
        ++i;
    }
    ++i;  // closing quote
    return out;
}

}  // namespace

Dump Dump::Read(const std::filesystem::path& file) {
    std::string s = ReadFile(file);
    if (s.empty()) throw std::runtime_error("no dump at " + file.string());
    Dump dump;
    size_t i = s.find('{');
    if (i == std::string::npos) throw std::runtime_error("not a JSON object: " + s);
    ++i;
    for (;;) {
        SkipSpace(s, i);
        if (i >= s.size() || s[i] == '}') break;
        if (s[i] == ',') {
            ++i;
            continue;
        }
        std::string key = ReadString(s, i);
        SkipSpace(s, i);
        ++i;  // colon
        SkipSpace(s, i);
        if (s[i] == '"') {
            dump.values_[key] = ReadString(s, i);
        } else if (s[i] == '[') {
            ++i;
            std::vector<std::string> list;
            for (;;) {
                SkipSpace(s, i);
                if (s[i] == ']') {
                    ++i;
                    break;
                }
                if (s[i] == ',') {
                    ++i;
                    continue;
                }
                list.push_back(ReadString(s, i));
            }
            dump.lists_[key] = list;
            // Lists get an entry here too, so that Has() finds them, as it looks only in values_.
            dump.values_[key] = "[list]";
        } else {
            // A bare value runs up to the next comma, brace or newline: from 12, it keeps "12",
            // and Number() converts it when asked.
            size_t end = s.find_first_of(",}\n", i);
            dump.values_[key] = s.substr(i, end - i);
            i = end;
        }
    }
    return dump;
}

// A missing key throws std::out_of_range, and text that is no number, such as null, throws
// std::invalid_argument.
long long Dump::Number(const std::string& key) const { return std::stoll(values_.at(key)); }

bool Dump::Flag(const std::string& key) const { return values_.at(key) == "true"; }

std::string Dump::Text(const std::string& key) const { return values_.at(key); }

std::vector<std::string> Dump::Texts(const std::string& key) const { return lists_.at(key); }

ProgramRun::ProgramRun() : home_(MakeTempDir("tintora-run")), owned_(true) {}

// owned_ stays false, so the folder outlives this object and several runs can use it in turn.
ProgramRun::ProgramRun(std::filesystem::path home) : home_(std::move(home)) {}

ProgramRun::~ProgramRun() {
    if (owned_) {
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
}

// Leading slashes must go, because joining an absolute path would discard home_. \My
// Documents\a.bmp becomes device/My Documents/a.bmp under the home.
std::filesystem::path ProgramRun::DeviceFile(const std::string& devicePath) const {
    std::string relative = devicePath;
    for (char& c : relative) {
        if (c == '\\') c = '/';
    }
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    return home_ / "device" / relative;
}

RunResult ProgramRun::Run(const std::string& script, const std::vector<std::string>& args) {
    std::string text = script;
    for (size_t at; (at = text.find("DUMP")) != std::string::npos;) text.replace(at, 4, DumpPath().string());
    std::filesystem::path scriptFile = File("script.txt");
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the launcher starts.
    std::ofstream(scriptFile, std::ios::binary) << text;

    std::string command = ShellQuote(TINTORA_LAUNCHER) + " --headless --home " + ShellQuote(home_.string());
    command += " --script " + ShellQuote(scriptFile.string());
    for (const std::string& a : args) command += " " + ShellQuote(a);
    command += " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    int status = pclose(pipe);
    // Anything but a normal exit gives -1, the same status as a pipe that could not be opened.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

BackgroundRun::BackgroundRun(ProgramRun& run, const std::string& before, const std::string& after,
                             const std::vector<std::string>& args)
    : run_(run) {
    std::error_code ec;
    std::filesystem::remove(run_.File(kGoFile), ec);  // the word of an earlier run
    const std::string script =
        before + "await " + std::to_string(kAwaitMs) + " " + run_.File(kGoFile).string() + "\n" + after;
    // The thread uses this object through the captured pointer, so the object must stay in place
    // until the run ends; script and args are copied because they end with the constructor.
    result_ = std::async(std::launch::async, [this, script, args] { return run_.Run(script, args); });
}

BackgroundRun::~BackgroundRun() {
    // The future is no longer valid once Finish() has taken the result, so a finished run is not
    // finished twice.
    if (result_.valid()) Finish();
}

RunResult BackgroundRun::Finish() {
    // The file must be written before get(), which blocks until the script has passed its await
    // and the program has ended.
    std::ofstream(run_.File(kGoFile)) << "go\n";
    return result_.get();
}

// A dump caught half written does not yet end in the object's closing brace, so the last character
// after trimming newlines and spaces decides.
bool WaitForDump(const std::filesystem::path& file) {
    return WaitUntil([&] {
        std::string text = ReadFile(file);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return !text.empty() && text.back() == '}';
    });
}

}  // namespace testing_support
