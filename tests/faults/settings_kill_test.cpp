// The real program killed at every step of writing its settings at exit:
// the test traces the program's system calls and kills it just before the
// n-th call after it opened the store for writing, for n = 0, 1, 2, ...
// until a run gets through. Each time the store is the old one or the new
// one, whole, and the next start reads it.
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "faults/fault_files.h"
#include "platform/internal/settings_text.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;

#if defined(__x86_64__)

// Reads a NUL-terminated string from the traced process.
std::string ReadString(pid_t pid, unsigned long long address) {
    std::string text;
    int fd = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char chunk[256];
    for (;;) {
        ssize_t got = pread(fd, chunk, sizeof(chunk), static_cast<off_t>(address + text.size()));
        if (got <= 0) break;
        size_t end = std::string_view(chunk, static_cast<size_t>(got)).find('\0');
        text.append(chunk, end == std::string_view::npos ? static_cast<size_t>(got) : end);
        if (end != std::string_view::npos || text.size() > 4096) break;
    }
    close(fd);
    return text;
}

bool OpensForWriting(pid_t pid, const user_regs_struct& regs, const std::string& name) {
    unsigned long long path = 0;
    unsigned long long flags = 0;
    if (regs.orig_rax == SYS_openat) {
        path = regs.rsi;
        flags = regs.rdx;
    } else if (regs.orig_rax == SYS_open) {
        path = regs.rdi;
        flags = regs.rsi;
    } else if (regs.orig_rax == SYS_creat) {
        path = regs.rdi;
        flags = O_WRONLY;
    } else {
        return false;
    }
    return (flags & (O_WRONLY | O_RDWR)) != 0 && ReadString(pid, path).find(name) != std::string::npos;
}

// Runs the program; with killAt set, kills it at the entry of that system
// call counted from the first that opens the store for writing. True when
// the program was killed, false when it ran to its end first.
bool RunKilledAt(const ProgramRun& run, const fs::path& script, std::optional<int> killAt) {
    pid_t child = fork();
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(TINTORA_LAUNCHER, TINTORA_LAUNCHER, "--headless", "--home", run.home().c_str(), "--script",
              script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);  // stopped at the exec
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool entering = true;
    std::optional<int> counted;
    int signal = 0;
    for (;;) {
        ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
        signal = 0;
        if (waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status)) return false;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            continue;
        }
        if (entering) {
            user_regs_struct regs{};
            ptrace(PTRACE_GETREGS, child, nullptr, &regs);
            if (!counted && OpensForWriting(child, regs, "settings.reg")) counted = 0;
            if (counted && killAt && (*counted)++ == *killAt) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return true;
            }
        }
        entering = !entering;
    }
}

// The tool the store holds, or nullopt when it is not a whole store.
std::optional<uint32_t> StoredTool(const fs::path& store) {
    faults::Bytes bytes = faults::ReadBytes(store);
    auto tree = platform::settings::Parse(std::string(bytes.begin(), bytes.end()));
    if (!tree) return std::nullopt;
    for (const auto& root : tree->roots) {
        std::vector<const platform::settings::Key*> keys = {&root};
        while (!keys.empty()) {
            const platform::settings::Key* key = keys.back();
            keys.pop_back();
            for (const auto& value : key->values) {
                if (value.name == u"Tool" && value.data.size() == 4) {
                    return value.data[0] | value.data[1] << 8 | value.data[2] << 16 | uint32_t{value.data[3]} << 24;
                }
            }
            for (const auto& child : key->children) keys.push_back(&child);
        }
    }
    return std::nullopt;
}

TEST(SettingsKilled, AtEveryStepOfTheSaveLeavesTheOldOrTheNewStore) {
    ProgramRun run;
    fs::path store = run.File("settings.reg");
    // The old store holds the Eraser (2); the run under test picks the
    // Selection (0) from the toolbox and exits.
    ASSERT_EQ(run.Run("key 3\nquit\n").status, 0);
    ASSERT_EQ(StoredTool(store), 2u);
    faults::Bytes old = faults::ReadBytes(store);
    fs::path script = run.File("select.txt");
    std::ofstream(script) << "key 1\nquit\n";

    int kills = 0;
    for (int step = 0; step < 64; ++step) {
        SCOPED_TRACE("killed before system call " + std::to_string(step) + " of the save");
        faults::WriteBytes(store, old);
        bool killed = RunKilledAt(run, script, step);
        std::optional<uint32_t> tool = StoredTool(store);
        ASSERT_TRUE(tool == 2u || tool == 0u) << "the store is not whole";
        if (tool == 2u) {
            EXPECT_EQ(faults::ReadBytes(store), old);
        }
        auto next = run.Run("dump DUMP\n");
        ASSERT_EQ(next.status, 0) << next.output;
        EXPECT_EQ(run.LastDump().Number("tool"), static_cast<long long>(*tool));
        if (!killed) {
            EXPECT_EQ(tool, 0u) << "a save that ran to its end stored the new tool";
            break;
        }
        ++kills;
    }
    EXPECT_GE(kills, 3) << "the save was never caught in the middle";
}

#else

TEST(SettingsKilled, AtEveryStepOfTheSaveLeavesTheOldOrTheNewStore) {
    GTEST_SKIP() << "the system call tracing is written for x86-64";
}

#endif

}  // namespace
