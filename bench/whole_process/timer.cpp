// Times whole processes the way a person feels them: each command started
// afresh, run to its end, its wall-clock time and the operating system's
// accounting of its peak resident memory (wait4's ru_maxrss). With a second
// command the two run in turn, A B A B ..., so that a machine whose speed
// drifts under other work slows both alike; the ratio is taken pair by pair.
//
// tintora_timer [-n RUNS] [--out FILE] COMMAND ARG... [--vs [--out FILE] COMMAND ARG...]
//
// --out sends the command's standard output to FILE (default /dev/null);
// standard error goes to /dev/null. One warm-up run of each is not counted.
// Prints one JSON object: each command's wall seconds and peak KiB per run,
// and the ratios A/B per pair. Exit status 1 when a run did not exit with 0.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

struct Command {
    std::vector<char*> argv;  // ends with nullptr
    const char* out = "/dev/null";
    std::vector<double> wall;
    std::vector<long> peakKib;
};

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One run; false when it could not start or did not exit with 0.
bool RunOnce(Command& command, bool counted) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, command.out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const double start = Now();
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, command.argv[0], &actions, nullptr, command.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "tintora_timer: cannot start %s: %s\n", command.argv[0], std::strerror(spawned));
        return false;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    const double elapsed = Now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "tintora_timer: %s ended with status %d\n", command.argv[0], status);
        return false;
    }
    if (counted) {
        command.wall.push_back(elapsed);
        command.peakKib.push_back(usage.ru_maxrss);
    }
    return true;
}

void PrintList(const char* name, const std::vector<double>& values) {
    std::printf("\"%s\": [", name);
    for (size_t i = 0; i < values.size(); ++i) std::printf("%s%.6f", i ? ", " : "", values[i]);
    std::printf("]");
}

void PrintCommand(const char* name, const Command& command) {
    std::printf("\"%s\": {", name);
    PrintList("wall", command.wall);
    std::printf(", \"peak_kib\": [");
    for (size_t i = 0; i < command.peakKib.size(); ++i) std::printf("%s%ld", i ? ", " : "", command.peakKib[i]);
    std::printf("]}");
}

// Reads [--out FILE] COMMAND ARG... up to "--vs" or the end.
int ParseCommand(int argc, char** argv, int i, Command* command) {
    if (i + 1 < argc && std::string_view(argv[i]) == "--out") {
        command->out = argv[i + 1];
        i += 2;
    }
    for (; i < argc && std::string_view(argv[i]) != "--vs"; ++i) command->argv.push_back(argv[i]);
    command->argv.push_back(nullptr);
    return i;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    int i = 1;
    if (i + 1 < argc && std::string_view(argv[i]) == "-n") {
        std::string_view text(argv[i + 1]);
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), runs);
        if (ec != std::errc() || end != text.data() + text.size() || runs < 1) runs = 0;
        i += 2;
    }
    Command a, b;
    i = ParseCommand(argc, argv, i, &a);
    bool paired = i < argc;
    if (paired) ParseCommand(argc, argv, i + 1, &b);
    if (runs < 1 || a.argv.size() < 2 || (paired && b.argv.size() < 2)) {
        std::fputs("usage: tintora_timer [-n RUNS] [--out FILE] COMMAND ARG... [--vs [--out FILE] COMMAND ARG...]\n",
                   stderr);
        return 2;
    }
    for (int run = 0; run <= runs; ++run) {
        const bool counted = run > 0;
        if (!RunOnce(a, counted) || (paired && !RunOnce(b, counted))) return 1;
    }
    std::printf("{");
    PrintCommand("a", a);
    if (paired) {
        std::printf(", ");
        PrintCommand("b", b);
        std::vector<double> ratios;
        for (size_t k = 0; k < a.wall.size(); ++k) ratios.push_back(a.wall[k] / b.wall[k]);
        std::printf(", ");
        PrintList("ratios", ratios);
    }
    std::printf("}\n");
    return 0;
}
