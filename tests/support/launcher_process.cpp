/*
 * Runs a program as a child whose standard output and error go to two files in a scratch folder,
 * and gathers its exit status and that text afterwards. StartLauncher forks and returns at once;
 * FinishLauncher polls for the end, kills the child at the time limit and reads the files. Both
 * calls must be given the same scratch folder, as RunLauncher does.
 */
#include "support/launcher_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/platform/wait.h"

namespace testing_support {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

pid_t StartLauncher(const Launch& launch, const std::filesystem::path& scratch) {
    std::filesystem::create_directories(scratch);
    pid_t pid = fork();
    // The parent leaves here, also with -1 when fork failed; everything below runs in the child,
    // which ends in execv or _exit.
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that died
    int out = open((scratch / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open((scratch / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    // Status 126 means the setup failed and 127 that the program could not be executed. _exit
    // skips the exit handlers and stream buffers copied from the parent.
    if (out < 0 || err < 0 || in < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!launch.cwd.empty() && chdir(launch.cwd.c_str()) != 0) _exit(126);
    for (const std::string& name : launch.unset) unsetenv(name.c_str());
    // Set after the removals, so a name in both lists ends up set; the 1 replaces an inherited
    // value.
    for (const auto& [name, value] : launch.set) setenv(name.c_str(), value.c_str(), 1);
    const std::string program = launch.program.empty() ? TINTORA_LAUNCHER : launch.program.string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : launch.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

Outcome FinishLauncher(pid_t pid, const std::filesystem::path& scratch, int timeoutMs) {
    Outcome outcome;
    int status = 0;
    const bool done =
        WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::milliseconds(timeoutMs));
    // On a timeout the child is killed and reaped, and the outcome keeps status -1; a child ended
    // by a signal also keeps -1, as WIFEXITED is false. The output is read in every case.
    if (!done) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        outcome.status = WEXITSTATUS(status);
    }
    outcome.out = ReadFile(scratch / "stdout");
    outcome.err = ReadFile(scratch / "stderr");
    return outcome;
}

Outcome RunLauncher(const Launch& launch, const std::filesystem::path& scratch) {
    return FinishLauncher(StartLauncher(launch, scratch), scratch, launch.timeoutMs);
}

}  // namespace testing_support
