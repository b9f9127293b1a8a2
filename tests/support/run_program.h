// Runs the real program (the launcher) headless with a script, in a home of
// its own, and reads what the script's "dump" commands wrote.
#pragma once

#include <filesystem>
#include <future>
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

// How long a script waits for the test's word before the run fails.
inline constexpr int kAwaitMs = 60000;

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

    // Script lines that write the state, the screen or the picture into the
    // run's file `name`, and a dump so written read back.
    std::string DumpTo(const std::string& name) const { return "dump " + File(name).string() + "\n"; }
    std::string ScreenshotTo(const std::string& name) const { return "screenshot " + File(name).string() + "\n"; }
    std::string PictureTo(const std::string& name) const { return "picture " + File(name).string() + "\n"; }
    Dump ReadDump(const std::string& name) const { return Dump::Read(File(name)); }

private:
    std::filesystem::path home_;
    bool owned_ = false;
};

// A run in the background, for a test that acts while the program waits:
// the script `before`, then a wait (serving a second start meanwhile) until
// the test calls Finish(), then `after`. Left unfinished (a failed
// assertion), it is let go on at once, so no run waits out its deadline.
class BackgroundRun {
public:
    BackgroundRun(ProgramRun& run, const std::string& before, const std::string& after,
                  const std::vector<std::string>& args = {});
    ~BackgroundRun();
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    RunResult Finish();

private:
    ProgramRun& run_;
    std::future<RunResult> result_;
};

// Waits until the program has written a whole dump at the file.
bool WaitForDump(const std::filesystem::path& file);

}  // namespace testing_support
