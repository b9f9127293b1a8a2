// Runs the real program (the launcher) headless with a script, in a home of
// its own, and reads what the script's "dump" commands wrote.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// A flat JSON object as "dump" writes it: numbers, true/false, null,
// strings and arrays of strings, kept as their text (strings unquoted).
class Dump {
public:
    static Dump Read(const std::filesystem::path& file);
    bool Has(const std::string& key) const { return values_.count(key) != 0; }
    long long Number(const std::string& key) const;
    bool Flag(const std::string& key) const;
    std::string Text(const std::string& key) const;  // "null" for null
    std::vector<std::string> Texts(const std::string& key) const;

private:
    std::map<std::string, std::string> values_;
    std::map<std::string, std::vector<std::string>> lists_;
};

struct RunResult {
    int status = -1;
    std::string output;  // standard output and error together
};

class ProgramRun {
public:
    ProgramRun();  // a new home
    explicit ProgramRun(std::filesystem::path home);
    ~ProgramRun();

    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path File(const std::string& name) const { return home_ / name; }
    // The host folder behind a device path of this run's device root.
    std::filesystem::path DeviceFile(const std::string& devicePath) const;

    // Runs `tintora --headless --home HOME --script FILE [args]` with the
    // script's text; "DUMP" in the script stands for this run's dump file.
    RunResult Run(const std::string& script, const std::vector<std::string>& args = {});
    Dump LastDump() const { return Dump::Read(File("dump.json")); }
    std::filesystem::path DumpPath() const { return File("dump.json"); }

private:
    std::filesystem::path home_;
    bool owned_ = false;
};

}  // namespace testing_support
