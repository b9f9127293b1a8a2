// Runs the launcher as a child process and collects what it printed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct Outcome {
    int status = -1;  // exit status; -1 when killed or timed out
    std::string out;
    std::string err;
};

struct Launch {
    std::filesystem::path program;  // empty: the launcher
    std::vector<std::string> args;
    std::filesystem::path cwd;       // empty: this process's
    std::vector<std::string> unset;  // variables removed from the environment
    std::vector<std::pair<std::string, std::string>> set;
    int timeoutMs = 60000;
};

// Starts the launcher; its output goes to files in `scratch`.
pid_t StartLauncher(const Launch& launch, const std::filesystem::path& scratch);
// Waits for a started launcher and reads its output.
Outcome FinishLauncher(pid_t pid, const std::filesystem::path& scratch, int timeoutMs);
Outcome RunLauncher(const Launch& launch, const std::filesystem::path& scratch);

std::string ReadFile(const std::filesystem::path& file);

}  // namespace testing_support
